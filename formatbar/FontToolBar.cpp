#include "formatbar/FontToolBar.h"

#include "formatbar/FormatBarPad.h"
#include "platform/text/CodePage.h"
#include "platform/ui/kernel/MessageMap.h"

#include <cstring>

namespace {

constexpr DWORD kBoxStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN;
constexpr DWORD kFaceNameStyle =
    kBoxStyle | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT | CBS_AUTOHSCROLL;
constexpr int kFaceNameLimit = 32;
// Room for the largest size, "1638", or for a half size such as "10.5".
constexpr int kPointSizeLimit = 4;
// Sizes the editor takes: 1 to 1638 points.
constexpr int kSmallestTwips = 20;
constexpr int kLargestTwips = 32760;

}  // namespace

BEGIN_MESSAGE_MAP(CFontToolBar, CToolBar)
ON_WM_CREATE()
ON_CBN_KILLFOCUS(IDC_FONTBAR_FACENAME, OnFaceNameKillFocus)
ON_CBN_KILLFOCUS(IDC_FONTBAR_POINTSIZE, OnPointSizeKillFocus)
ON_CBN_DROPDOWN(IDC_FONTBAR_POINTSIZE, OnPointSizeDropDown)
ON_CBN_CLOSEUP(IDC_FONTBAR_FACENAME, OnBoxReturn)
ON_CBN_CLOSEUP(IDC_FONTBAR_POINTSIZE, OnBoxReturn)
ON_CONTROL(BCN_RETURN, IDC_FONTBAR_FACENAME, OnBoxReturn)
ON_CONTROL(BCN_RETURN, IDC_FONTBAR_POINTSIZE, OnBoxReturn)
ON_CONTROL(BCN_ESCAPE, IDC_FONTBAR_FACENAME, OnBoxEscape)
ON_CONTROL(BCN_ESCAPE, IDC_FONTBAR_POINTSIZE, OnBoxEscape)
ON_CBN_SETFOCUS(IDC_FONTBAR_FACENAME, OnBoxSetFocus)
ON_CBN_SETFOCUS(IDC_FONTBAR_POINTSIZE, OnBoxSetFocus)
END_MESSAGE_MAP()

CFontToolBar::CFontToolBar() {
  // Measured before OnCreate makes the face box, whose MeasureItem reads the height; without a
  // context the earlier height stays.
  CDC* pDC = GetFormatBarScreenDC();
  if (pDC == nullptr) return;
  CGdiObject* pOld = pDC->SelectStockObject(GetFormatBarDefaultFont());
  TEXTMETRIC tm{};
  if (pDC->GetTextMetrics(&tm)) SetFormatBarFontHeight(tm.tmHeight);
  if (pOld != nullptr) pDC->SelectObject(pOld);
}

CFontToolBar::~CFontToolBar() {
  // The boxes go before the toolbar's own destruction would reach them.
  DestroyWindow();
}

int CFontToolBar::OnCreate() {
  if (CToolBar::OnCreate() == -1) return -1;
  if (!m_wndFaceName.Create(kFaceNameStyle, CRect(0, 0, 150, 200), this, IDC_FONTBAR_FACENAME))
    return -1;
  m_wndFaceName.SetTextLimit(kFaceNameLimit);
  if (!m_wndPointSize.Create(kBoxStyle, CRect(0, 0, 50, 200), this, IDC_FONTBAR_POINTSIZE))
    return -1;
  m_wndPointSize.SetTextLimit(kPointSizeLimit);
  // Filled last, as the items live in the box's window; the size list waits for its drop-down.
  m_wndFaceName.FillFaces(DEFAULT_CHARSET);
  return 0;
}

void CFontToolBar::LayOutBoxes() {
  // Index -1 means the edit field, not the list rows. The face box is measured only after this
  // change, since its new height centres both boxes.
  m_wndFaceName.SetItemHeight(-1, static_cast<UINT>(m_wndPointSize.GetItemHeight(-1)));
  CRect rcFace;
  m_wndFaceName.GetWindowRect(&rcFace);
  const int nHeight = rcFace.Height();
  // Slot 8 comes first: widening it shifts slot 10, whose rectangle must be read afterwards.
  PlaceBox(m_wndFaceName, kFaceNameSlot, IDC_FONTBAR_FACENAME, nHeight);
  PlaceBox(m_wndPointSize, kPointSizeSlot, IDC_FONTBAR_POINTSIZE, nHeight);
}

void CFontToolBar::PlaceBox(CComboBox& box, int nSlot, UINT nID, int nHeight) {
  CRect rcBox;
  box.GetWindowRect(&rcBox);
  // For a separator the last argument is its width in pixels, which makes the slot as wide as its
  // box.
  SetButtonInfo(nSlot, nID, TBBS_SEPARATOR, rcBox.Width());
  CRect rcSlot;
  GetItemRect(nSlot, &rcSlot);
  box.SetWindowPos(nullptr, rcSlot.left, rcSlot.top + (rcSlot.Height() - nHeight) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFontToolBar::OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
  if (!m_wndFaceName.HasFocus() && !m_wndPointSize.HasFocus()) SyncFromSelection();
}

void CFontToolBar::SyncFromSelection() {
  CHARFORMAT cf{};
  cf.cbSize = sizeof(CHARFORMAT);
  // The mask goes out as 0, and the bits set on return tell what the answer holds; without an
  // owner it stays 0 and both boxes go empty.
  SendFormatNotify(FBN_QUERYFORMAT, cf);
  if ((cf.dwMask & CFM_FACE) && (cf.dwMask & CFM_CHARSET)) {
    const std::string face(cf.szFaceName, strnlen(cf.szFaceName, sizeof cf.szFaceName));
    m_wndFaceName.SelectFace(face.c_str(), cf.bCharSet);
  } else {
    m_wndFaceName.SetCurrentText("", FALSE);
  }
  m_wndPointSize.ShowTwips((cf.dwMask & CFM_SIZE) ? cf.yHeight : CPointSizeComboBox::kEmpty);
}

void CFontToolBar::FillHeader(NMHDR& hdr, UINT nCode) {
  hdr.hwndFrom = m_hWnd;
  hdr.idFrom = static_cast<std::uintptr_t>(GetDlgCtrlID());
  hdr.code = nCode;
}

LRESULT CFontToolBar::SendBarNotify(UINT nCode) {
  CWnd* pOwner = GetOwner();
  if (pOwner == nullptr) return 0;
  NMHDR hdr{};
  FillHeader(hdr, nCode);
  return pOwner->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

LRESULT CFontToolBar::SendFormatNotify(UINT nCode, CHARFORMAT& cf) {
  CWnd* pOwner = GetOwner();
  if (pOwner == nullptr) return 0;
  NMFORMATBAR record{};
  FillHeader(record.hdr, nCode);
  record.cf = cf;
  const LRESULT lResult =
      pOwner->SendMessage(WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
  cf = record.cf;
  return lResult;
}

LRESULT CFontToolBar::SendApplyFormat(const CHARFORMAT& cf) {
  // SendFormatNotify writes the returned record into its argument, so it gets a copy.
  CHARFORMAT copy = cf;
  return SendFormatNotify(FBN_APPLYFORMAT, copy);
}

void CFontToolBar::OnFaceNameKillFocus() {
  SendBarNotify(NM_KILLFOCUS);
  // A typed beginning of a face name becomes the first face that begins with it.
  m_wndFaceName.SetCurrentText(m_wndFaceName.GetCurrentText().c_str(), FALSE);
  const std::string text = m_wndFaceName.GetCurrentText();
  if (text.empty()) return;
  CHARFORMAT cf{};
  cf.cbSize = sizeof(CHARFORMAT);
  cf.dwMask = CFM_FACE | CFM_CHARSET;
  // The search compares whole labels. Without a match it gives CB_ERR, which is -1, and
  // GetFaceEntry turns that into null.
  const FaceEntry* pEntry =
      m_wndFaceName.GetFaceEntry(m_wndFaceName.FindStringExact(-1, text.c_str()));
  if (pEntry != nullptr) {
    // The entry's name, not the label: "Name (Greek)" is applied as "Name" with that item's
    // character set.
    text::CopyToField(cf.szFaceName, sizeof cf.szFaceName, pEntry->name);
    cf.bCharSet = pEntry->charSet;
    cf.bPitchAndFamily = pEntry->pitchAndFamily;
  } else {
    text::CopyToField(cf.szFaceName, sizeof cf.szFaceName, text);
    cf.bCharSet = DEFAULT_CHARSET;
    cf.bPitchAndFamily = 0;
  }
  SendApplyFormat(cf);
}

void CFontToolBar::OnPointSizeKillFocus() {
  SendBarNotify(NM_KILLFOCUS);
  const int nTwips = m_wndPointSize.ReadTwips();
  // The lower bound also drops kEmpty (-1) and kNotANumber (-2). "0.5" reads as 10 twips and is
  // dropped, "1638" as 32760 and is applied.
  if (nTwips < kSmallestTwips || nTwips > kLargestTwips) return;
  CHARFORMAT cf{};
  cf.cbSize = sizeof(CHARFORMAT);
  cf.dwMask = CFM_SIZE;
  cf.yHeight = nTwips;
  SendApplyFormat(cf);
}

void CFontToolBar::OnPointSizeDropDown() {
  const std::string face = m_wndFaceName.GetCurrentText();
  const FaceEntry* pEntry =
      m_wndFaceName.GetFaceEntry(m_wndFaceName.FindStringExact(-1, face.c_str()));
  // Read before FillSizes resets the box's content, and shown again after it. An unusable size
  // gives way to the last shown one, but kEmpty passes the test, so an empty box stays empty.
  int nTwips = m_wndPointSize.ReadTwips();
  if (nTwips == CPointSizeComboBox::kNotANumber || (nTwips >= 0 && nTwips < kSmallestTwips) ||
      nTwips > kLargestTwips)
    nTwips = m_wndPointSize.GetLastShownTwips();
  m_wndPointSize.FillSizes(pEntry != nullptr ? pEntry->name.c_str() : nullptr);
  m_wndPointSize.ShowTwips(nTwips);
}

void CFontToolBar::OnBoxReturn() {
  SendBarNotify(NM_RETURN);
}

void CFontToolBar::OnBoxEscape() {
  SyncFromSelection();
  SendBarNotify(NM_RETURN);
}

void CFontToolBar::OnBoxSetFocus() {
  SendBarNotify(NM_SETFOCUS);
}
