// CMsgListBox: the message list's list box (control 1125 of the message-list dialog), drawing
// its own rows of variable height. Each row shows one entry of the box's entry array, index =
// row: an icon and the heading on the first line, the text word-wrapped below it, on a light
// blue or light grey background by turns. The rows themselves carry empty texts.
#pragma once

#include "msglist/MsgListItem.h"
#include "platform/ui/controls/ListBox.h"

#include <vector>

class CMsgListBox : public CListBox {
 public:
  // Resource number of the icon at the top-left corner of every row.
  static constexpr UINT kRowIconId = 248;
  static constexpr int kRowIconSize = 16;
  // Row backgrounds (red in the low byte): light blue for even rows, light grey for odd ones.
  static constexpr COLORREF kEvenRowColor = 0xFFEFE7;
  static constexpr COLORREF kOddRowColor = 0xF5F5F5;
  // Space between a row's edges and what it shows.
  static constexpr int kRowMargin = 2;

  CMsgListBox() = default;

  // Appends the entry and its row (measured as it is added). The new row's index.
  int AddEntry(const MsgListItem& entry);
  // Removes the entry and its row; the rows after it move up. FALSE for a bad index.
  BOOL RemoveEntry(int nIndex);
  // Removes every row and every entry.
  void RemoveAllEntries();
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  // The entry of row nIndex, or null.
  const MsgListItem* GetEntry(int nIndex) const;

  // The row nearest to a point given in screen coordinates, or LB_ERR for an empty list.
  int RowFromScreenPoint(CPoint ptScreen) const;

  // The vertical scroll bar is always there and there is no horizontal one: rows are measured
  // once, in the list's width, which must not change when the list fills up.
  void PreSubclassWindow() override;
  void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) override;
  void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct) override;

 private:
  std::vector<MsgListItem> m_entries;
  // Loaded on first drawing. The window layer keeps loaded icons for the process, so the box
  // never frees it.
  HICON m_hIcon = nullptr;
};
