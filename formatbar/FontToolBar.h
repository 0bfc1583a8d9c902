// CFontToolBar: the discussion window's toolbar. Beside the window's buttons it carries the
// face-name box (control 1115, in slot 8) and the point-size box (control 1114, in slot 10),
// keeps them showing the character format of the input editor's selection and reports what the
// user types or picks in them to its owner. The bar never touches an editor itself.
//
// Notifications go to the owner (the parent when none is set) as WM_NOTIFY with the bar's id:
//
//   FBN_APPLYFORMAT  NMFORMATBAR  a box applies a face or a size: the owner applies the format
//   FBN_QUERYFORMAT  NMFORMATBAR  the bar synchronises its boxes: the owner fills the format
//   NM_RETURN        NMHDR        a box's list closed, or Enter or Escape in a box
//   NM_SETFOCUS      NMHDR        a box received the focus
//   NM_KILLFOCUS     NMHDR        a box lost the focus (before the box applies its value)
//
// Values the user leaves that are not a face or a size from 1 to 1638 points are dropped
// without a word; the next update that finds the focus outside the boxes shows the selection's
// format again.
#pragma once

#include "formatbar/FaceNameComboBox.h"
#include "formatbar/PointSizeComboBox.h"
#include "platform/richedit/RichEditTypes.h"
#include "platform/ui/controls/ToolBar.h"

#include <cstddef>

inline constexpr UINT FBN_APPLYFORMAT = 0x1000;
inline constexpr UINT FBN_QUERYFORMAT = 0x1001;

// The boxes' control ids, and the separator slots they stand in.
inline constexpr UINT IDC_FONTBAR_FACENAME = 1115;
inline constexpr UINT IDC_FONTBAR_POINTSIZE = 1114;
inline constexpr int kFaceNameSlot = 8;
inline constexpr int kPointSizeSlot = 10;

// The record of the two format notifications: the header, then a character format whose cbSize
// is sizeof(CHARFORMAT).
struct NMFORMATBAR {
  NMHDR hdr;
  CHARFORMAT cf;
};
static_assert(std::is_standard_layout_v<NMFORMATBAR> && offsetof(NMFORMATBAR, cf) == sizeof(NMHDR));

class CFontToolBar : public CToolBar {
 public:
  // Measures the pad's default user-interface font for the face box's rows.
  CFontToolBar();
  ~CFontToolBar() override;

  // Puts the boxes into slots 8 and 10, both as high as the size box, centred in the slots; to
  // be called once the buttons are loaded.
  void LayOutBoxes();

  // The buttons' states from pTarget's handlers; then, unless the focus is in one of the boxes
  // (where the user may be typing), the boxes show the selection's format.
  void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHndler) override;
  // Asks the owner for the selection's format and shows its face and size (empty when mixed).
  void SyncFromSelection();

  CFaceNameComboBox m_wndFaceName;
  CPointSizeComboBox m_wndPointSize;

 protected:
  // Creation (CreateEx): both boxes in the bar and the face list for all character sets; -1
  // (no bar left) when the toolbar or either box cannot be made.
  int OnCreate();
  void OnFaceNameKillFocus();
  void OnPointSizeKillFocus();
  void OnPointSizeDropDown();
  // A box's list closed, or Enter in a box: the owner hears NM_RETURN.
  void OnBoxReturn();
  // Escape in a box: the boxes show the selection's format again, then the owner hears NM_RETURN.
  void OnBoxEscape();
  void OnBoxSetFocus();

  DECLARE_MESSAGE_MAP()

 private:
  void PlaceBox(CComboBox& box, int nSlot, UINT nID, int nHeight);
  LRESULT SendBarNotify(UINT nCode);
  LRESULT SendApplyFormat(const CHARFORMAT& cf);
  LRESULT SendFormatNotify(UINT nCode, CHARFORMAT& cf);
  void FillHeader(NMHDR& hdr, UINT nCode);
};
