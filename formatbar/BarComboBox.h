// CBarComboBox: the base of the format bar's two boxes (platform/ui/controls/ComboBox.h underneath). It
// takes the pad's default user-interface font when its window is made, reads and shows the text
// of the box (the selected item's or the edit field's), and gives the keys the bar's meaning:
//
//   Escape      consumed; the parent hears BCN_ESCAPE (the bar shows the selection's format
//               again, then tells its owner NM_RETURN)
//   Enter       consumed; the parent hears BCN_RETURN (the bar tells its owner NM_RETURN: the
//               owner moves the focus to its editor, and losing the focus applies the box's value)
//   Tab         the focus moves to the next tab stop among the parent's children after this box,
//               wrapping round, forward also with Shift
//   Up, Down    without Alt or Ctrl: drops the list down when it is not; the key is consumed
//               only when the list came down
//
// The box knows nothing of the bar: it works in any parent, which may ignore the two codes.
#pragma once

#include "formatbar/FaceEntry.h"
#include "platform/ui/controls/ComboBox.h"

#include <memory>
#include <string>
#include <vector>

// What a bar box tells its parent, as WM_COMMAND with its id and handle: notification codes of
// the format bar's own, clear of the combo box's.
inline constexpr UINT BCN_RETURN = 0x0F01;  // Enter in the box
inline constexpr UINT BCN_ESCAPE = 0x0F02;  // Escape in the box

class CBarComboBox : public CComboBox {
 public:
  CBarComboBox() = default;
  ~CBarComboBox() override;

  // Limits the edit field to nLimit characters; on success the limit is remembered.
  BOOL SetTextLimit(int nLimit);
  int GetTextLimit() const { return m_nTextLimit; }

  // The selected item's text when an item is selected, else the edit field's.
  std::string GetCurrentText() const;
  // Selects the first item whose text equals (bExact) or begins with (otherwise) pszText,
  // ignoring case, or clears the selection when there is none or the text is empty; with no
  // item found the text goes into the edit field.
  void SetCurrentText(const char* pszText, BOOL bExact);

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  int OnCreate();

  // The face entries FillFaces collects before they go to the list's items; empty otherwise.
  std::vector<std::unique_ptr<FaceEntry>> m_faces;
  int m_nTextLimit = 0;

  DECLARE_MESSAGE_MAP()

 private:
  void FocusNextTabStop();
};
