#include "plugin/KWRichEdit.h"

#include "embedding/DropFilter.h"
#include "embedding/ObjectInsertion.h"
#include "embedding/TemporaryStorage.h"
#include "kestrum/IFileObject.h"
#include "platform/richedit/LinkPolicy.h"
#include "platform/text/CodePage.h"
#include "platform/ui/dialogs/Menu.h"
#include "platform/ui/kernel/MessageMap.h"
#include "platform/ui/kernel/Services.h"
#include "platform/ui/resources/Resources.h"
#include "plugin/DiscussTrace_p.h"

#include <cstdint>
#include <cstring>
#include <string>

BEGIN_INTERFACE_MAP(CKWRichEdit, CCmdTarget)
INTERFACE_PART(IID_IRichEditOleCallback, m_xRichEditOleCallback)
END_INTERFACE_MAP()

BEGIN_MESSAGE_MAP(CKWRichEdit, CRichEditCtrl)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_FORMAT_FONT, OnFormatFont)
ON_COMMAND(ID_OLE_INSERT_NEW, OnInsertObject)
ON_COMMAND(ID_OBJECT_PRIMARY_VERB, OnObjectPrimaryVerb)
ON_COMMAND(ID_OBJECT_SECONDARY_VERB, OnObjectSecondaryVerb)
ON_NOTIFY_REFLECT(EN_LINK, OnENLink)
ON_CONTROL_REFLECT(EN_VSCROLL, OnVScrollNotify)
ON_WM_VSCROLL()
ON_WM_SIZE()
END_MESSAGE_MAP()

CKWRichEdit::CKWRichEdit() {
  DISCUSS_TRACE("CKWRichEdit::CKWRichEdit");
  std::memset(&m_charFormat, 0, sizeof(m_charFormat));
  m_charFormat.cbSize = sizeof(CHARFORMAT);
  std::memset(&m_paraFormat, 0, sizeof(m_paraFormat));
  m_paraFormat.cbSize = sizeof(PARAFORMAT);
}

CKWRichEdit::~CKWRichEdit() {
  DISCUSS_TRACE("CKWRichEdit::~CKWRichEdit");
  // The callback lives in this object: the control lets go of it now, not in its own destructor,
  // which runs after this object's parts are gone (also when the window went first).
  SetOLECallback(nullptr);
}

void CKWRichEdit::InitOle() {
  DISCUSS_TRACE("CKWRichEdit::InitOle");
  // LPARAM carries no type, so the pointer is first converted to the interface the control will
  // take it for.
  SendMessage(
      EM_SETOLECALLBACK, 0,
      reinterpret_cast<LPARAM>(static_cast<IRichEditOleCallback*>(&m_xRichEditOleCallback)));
}

// ---- formats ----------------------------------------------------------------------------------

CHARFORMAT& CKWRichEdit::GetCharFormatSelection() {
  DISCUSS_TRACE("CKWRichEdit::GetCharFormatSelection");
  m_charFormat.cbSize = sizeof(CHARFORMAT);
  // The control sets dwMask to the attributes that are the same throughout the selection; the
  // effect methods below tell uniform from mixed by it.
  GetSelectionCharFormat(m_charFormat);
  DISCUSS_RETURN(m_charFormat);
}

void CKWRichEdit::SetCharFormat(CHARFORMAT cf) {
  DISCUSS_TRACE("CKWRichEdit::SetCharFormat");
  CWaitCursor wait;
  cf.cbSize = sizeof(CHARFORMAT);
  SetSelectionCharFormat(cf);
}

void CKWRichEdit::OnCharEffect(DWORD dwMask, DWORD dwEffect) {
  DISCUSS_TRACE("CKWRichEdit::OnCharEffect");
  GetCharFormatSelection();
  // When the whole selection is bold the mask has CFM_BOLD and the flip clears CFE_BOLD; when only
  // part of it is bold the mask lacks the bit and the effect is set, so all of it turns bold.
  if (m_charFormat.dwMask & dwMask)
    m_charFormat.dwEffects ^= dwEffect;  // uniform: flip
  else
    m_charFormat.dwEffects |= dwEffect;  // mixed: set throughout
  // The mask is cut down to the one attribute: the cached record also holds face, size and other
  // effects, which would otherwise be applied to the whole selection.
  m_charFormat.dwMask = dwMask;
  SetCharFormat(m_charFormat);
}

void CKWRichEdit::OnUpdateCharEffect(CCmdUI* pCmdUI, DWORD dwMask, DWORD dwEffect) {
  DISCUSS_TRACE("CKWRichEdit::OnUpdateCharEffect");
  if (pCmdUI == nullptr) return;
  GetCharFormatSelection();
  if ((m_charFormat.dwMask & dwMask) == 0)
    pCmdUI->SetCheck(2);
  else
    pCmdUI->SetCheck((m_charFormat.dwEffects & dwEffect) ? 1 : 0);
}

void CKWRichEdit::SetTextColor(COLORREF crColor) {
  DISCUSS_TRACE("CKWRichEdit::SetTextColor");
  GetCharFormatSelection();
  // With the colour alone in the mask, the zero effects below do not touch bold or italic.
  m_charFormat.dwMask = CFM_COLOR;
  m_charFormat.dwEffects = 0;  // no longer the automatic colour
  m_charFormat.crTextColor = crColor;
  SetCharFormat(m_charFormat);
}

PARAFORMAT& CKWRichEdit::GetParaFormatSelection() {
  DISCUSS_TRACE("CKWRichEdit::GetParaFormatSelection");
  m_paraFormat.cbSize = sizeof(PARAFORMAT);
  GetParaFormat(m_paraFormat);
  DISCUSS_RETURN(m_paraFormat);
}

bool CKWRichEdit::SetParaFormat(PARAFORMAT pf) {
  DISCUSS_TRACE("CKWRichEdit::SetParaFormat");
  CWaitCursor wait;
  pf.cbSize = sizeof(PARAFORMAT);
  // The class name is needed: a plain SetParaFormat would call this method again without end.
  DISCUSS_RETURN(CRichEditCtrl::SetParaFormat(pf) != FALSE);
}

// ---- embedded objects -------------------------------------------------------------------------

int CKWRichEdit::InsertFileObject(const char* lpszPath) {
  DISCUSS_TRACE("CKWRichEdit::InsertFileObject");
  DISCUSS_RETURN(::InsertFileObject(*this, lpszPath));
}

int CKWRichEdit::InsertFromFile(const char* lpszPath) {
  DISCUSS_TRACE("CKWRichEdit::InsertFromFile");
  DISCUSS_RETURN(::InsertFromFile(*this, lpszPath));
}

// ---- commands ---------------------------------------------------------------------------------

void CKWRichEdit::OnEditCopy() {
  DISCUSS_TRACE("CKWRichEdit::OnEditCopy");
  SendMessage(WM_COPY);
}

void CKWRichEdit::OnEditCut() {
  DISCUSS_TRACE("CKWRichEdit::OnEditCut");
  SendMessage(WM_CUT);
}

void CKWRichEdit::OnEditPaste() {
  DISCUSS_TRACE("CKWRichEdit::OnEditPaste");
  SendMessage(WM_PASTE);
}

void CKWRichEdit::OnFormatFont() {
  DISCUSS_TRACE("CKWRichEdit::OnFormatFont");
  GetCharFormatSelection();
  FontDialogRecord record;
  record.szFaceName.assign(m_charFormat.szFaceName,
                           strnlen(m_charFormat.szFaceName, sizeof(m_charFormat.szFaceName)));
  // Heights are in twips, twentieths of a point, so 10 points are 200; the size limits below are
  // in points.
  record.yHeight = m_charFormat.yHeight;
  record.dwEffects = m_charFormat.dwEffects & (FONT_EFFECT_BOLD | FONT_EFFECT_ITALIC);
  record.crTextColor = m_charFormat.crTextColor;
  record.bCharSet = m_charFormat.bCharSet;
  record.bPitchAndFamily = m_charFormat.bPitchAndFamily;
  record.dwFlags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_NOVECTORFONTS | CF_LIMITSIZE;
  record.nSizeMin = kFontSizeMin;
  record.nSizeMax = kFontSizeMax;
  // When the dialog is cancelled only the cache has been refreshed and the text keeps its format.
  if (!GetUiServices()->ChooseFont(m_hWnd, &record)) return;

  // What the dialog chose: face, size, script, bold and italic.
  m_charFormat.cbSize = sizeof(CHARFORMAT);
  // Colour and underline stay out of the mask, so the selection keeps its own, even where they are
  // mixed.
  m_charFormat.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC;
  m_charFormat.dwEffects = record.dwEffects & (CFE_BOLD | CFE_ITALIC);
  m_charFormat.yHeight = record.yHeight;
  m_charFormat.bCharSet = record.bCharSet;
  m_charFormat.bPitchAndFamily = record.bPitchAndFamily;
  text::CopyToField(m_charFormat.szFaceName, sizeof(m_charFormat.szFaceName), record.szFaceName);
  SetCharFormat(m_charFormat);
}

void CKWRichEdit::OnInsertObject() {
  DISCUSS_TRACE("CKWRichEdit::OnInsertObject");
  InsertObjectFromDialog(*this);
}

void CKWRichEdit::OnObjectPrimaryVerb() {
  DISCUSS_TRACE("CKWRichEdit::OnObjectPrimaryVerb");
  RunContextObjectVerb(OLEIVERB_PRIMARY);
}

void CKWRichEdit::OnObjectSecondaryVerb() {
  DISCUSS_TRACE("CKWRichEdit::OnObjectSecondaryVerb");
  RunContextObjectVerb(1);
}

void CKWRichEdit::RunContextObjectVerb(LONG iVerb) {
  // Moving the pointer out empties the member before the verb runs, so one menu request serves one
  // verb at most. The local reference keeps the object alive during the call even if a new request
  // resets the member.
  ComPtr<IOleObject> pObject = std::move(m_pContextObject);
  if (!pObject) return;
  pObject->DoVerb(iVerb, nullptr, nullptr, 0, m_hWnd, nullptr);  // its answer does not matter
}

// ---- links ------------------------------------------------------------------------------------

void CKWRichEdit::OnENLink(NMHDR* pNMHDR, LRESULT* pResult) {
  DISCUSS_TRACE("CKWRichEdit::OnENLink");
  *pResult = 0;
  const auto* pLink = reinterpret_cast<const ENLINK*>(pNMHDR);
  if (pLink->msg != WM_LBUTTONUP) return;

  CHARRANGE crBefore{};
  GetSel(crBefore);
  CHARRANGE crLink = pLink->chrg;
  SetSel(crLink);
  const std::string strText = GetSelText();
  SetSel(crBefore);

  // Only what the link policy lets open: a received message decides what its links say.
  std::string strTarget;
  if (!richedit::LinkTarget(strText, &strTarget)) return;
  CWaitCursor wait;
  ShellExecute(m_hWnd, "open", strTarget.c_str(), nullptr, nullptr, SW_RESTORE);
}

// ---- the scroll lock --------------------------------------------------------------------------

void CKWRichEdit::ReadScrollRange() {
  SCROLLINFO si{};
  si.cbSize = sizeof(SCROLLINFO);
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(SB_VERT, &si, SIF_ALL)) return;
  if (si.nMax < 0 || si.nPos < 0) return;
  m_nScrollPos = si.nPos;
  // The bottom is the end of the range less one page: nMax 1000 and nPage 300 give 700. nPage is
  // unsigned, so the difference is taken in 64 bits and held at the lowest int.
  const int64_t nBottom = static_cast<int64_t>(si.nMax) - static_cast<int64_t>(si.nPage);
  m_nMaxScrollPos = static_cast<int>(nBottom < INT32_MIN ? INT32_MIN : nBottom);
}

void CKWRichEdit::UpdateAutoScroll() {
  // With the bottom at 700, position 696 is 4 above it and the view follows; 690 is 10 above and
  // the lock sets in. A position past the bottom also follows.
  const int64_t nAbove = static_cast<int64_t>(m_nMaxScrollPos) - m_nScrollPos;
  const bool bFollow = nAbove <= kAutoScrollZone;
  if (bFollow == m_bAutoScrollOn) return;
  // ECOOP_XOR toggles, so it may be sent only on a change: a second send would undo the first.
  // m_bAutoScrollOn starts true and has to match the control's real option.
  SetOptions(ECOOP_XOR, ECO_AUTOVSCROLL);
  m_bAutoScrollOn = bFollow;
}

void CKWRichEdit::OnVScrollNotify() {
  DISCUSS_TRACE("CKWRichEdit::OnVScrollNotify");
  if (!m_bScrollTracking) return;
  ReadScrollRange();
  UpdateAutoScroll();
}

void CKWRichEdit::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {
  DISCUSS_TRACE("CKWRichEdit::OnVScroll");
  if (m_bScrollTracking) {
    m_nScrollPos = GetScrollPos(SB_VERT);
    UpdateAutoScroll();
  }
  CRichEditCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CKWRichEdit::OnSize(UINT nType, int cx, int cy) {
  DISCUSS_TRACE("CKWRichEdit::OnSize");
  // The control takes its new size first, as the page size read below depends on it. Whether to
  // follow is decided at the next scroll event.
  CRichEditCtrl::OnSize(nType, cx, cy);
  if (m_bScrollTracking) ReadScrollRange();
}

// ---- the context menu -------------------------------------------------------------------------

HMENU CKWRichEdit::OnContextMenuRequest(WORD seltype, IOleObject* lpoleobj, CHARRANGE* /*lpchrg*/) {
  DISCUSS_TRACE("CKWRichEdit::OnContextMenuRequest");
  // Any earlier object goes first, so after a request on plain text the verb commands find nothing
  // to run.
  m_pContextObject.Reset();
  bool bFileObject = false;
  if (seltype == SEL_OBJECT && lpoleobj != nullptr) {
    m_pContextObject = ComPtr<IOleObject>(lpoleobj);
    bFileObject = static_cast<bool>(ComPtr<IFileObject>::Query(lpoleobj, IID_IFileObject));
  }
  // The menu comes only after m_pContextObject is set, as its verb commands use that object.
  ShowContextMenu(seltype, lpoleobj, bFileObject);
  DISCUSS_RETURN(static_cast<HMENU>(nullptr));
}

void CKWRichEdit::ShowContextMenu(WORD /*seltype*/, IOleObject* /*lpoleobj*/,
                                  bool /*bFileObject*/) {
  DISCUSS_TRACE("CKWRichEdit::ShowContextMenu");
}

void CDiscussRichEdit::ShowContextMenu(WORD seltype, IOleObject* /*lpoleobj*/, bool bFileObject) {
  DISCUSS_TRACE("CDiscussRichEdit::ShowContextMenu");
  CMenu menu;
  if (!menu.LoadMenu(IDR_EDIT_CONTEXT_MENU)) return;
  // The popup belongs to menu, which therefore has to live until the tracking below has returned.
  CMenu* pPopup = menu.GetSubMenu(0);
  if (pPopup == nullptr) return;

  constexpr UINT kGrey = MF_BYCOMMAND | MF_DISABLED | MF_GRAYED;
  if (m_bReadOnlyMenu) {
    pPopup->EnableMenuItem(ID_EDIT_CUT, kGrey);
    pPopup->EnableMenuItem(ID_EDIT_PASTE, kGrey);
    pPopup->EnableMenuItem(ID_OLE_INSERT_NEW, kGrey);
  }
  if (seltype == SEL_EMPTY) {
    pPopup->EnableMenuItem(ID_EDIT_CUT, kGrey);
    pPopup->EnableMenuItem(ID_EDIT_COPY, kGrey);
  }
  if (bFileObject && seltype == SEL_OBJECT) {
    std::string strPrimary;
    std::string strSecondary;
    LoadStringResource(IDS_OBJECT_PRIMARY_VERB, &strPrimary);
    LoadStringResource(IDS_OBJECT_SECONDARY_VERB, &strSecondary);
    pPopup->AppendMenu(MF_SEPARATOR);
    pPopup->AppendMenu(MF_STRING, ID_OBJECT_PRIMARY_VERB, strPrimary.c_str());
    pPopup->AppendMenu(MF_STRING, ID_OBJECT_SECONDARY_VERB, strSecondary.c_str());
  }

  POINT pt{};
  GetCursorPos(&pt);
  // The point is in screen coordinates, as tracking expects. The chosen command goes to this
  // window, whose message map leads to the command methods.
  pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, pt.x, pt.y, this);
}

// ---- the embedded-object callback -------------------------------------------------------------

HRESULT CKWRichEdit::XRichEditOleCallback::GetNewStorage(IStorage** lplpstg) {
  DISCUSS_TRACE("CKWRichEdit::XRichEditOleCallback::GetNewStorage");
  DISCUSS_RETURN(CreateTemporaryStorage(lplpstg));
}

HRESULT CKWRichEdit::XRichEditOleCallback::GetInPlaceContext(IOleInPlaceFrame** /*lplpFrame*/,
                                                             IOleInPlaceUIWindow** /*lplpDoc*/,
                                                             OLEINPLACEFRAMEINFO* /*info*/) {
  return E_NOTIMPL;  // objects are never activated in place
}

HRESULT CKWRichEdit::XRichEditOleCallback::ShowContainerUI(BOOL /*fShow*/) {
  return m_pOwner->m_bShowOnly ? S_OK : E_NOTIMPL;
}

HRESULT CKWRichEdit::XRichEditOleCallback::QueryInsertObject(CLSID* /*lpclsid*/,
                                                             IStorage* /*lpstg*/, LONG /*cp*/) {
  return S_OK;
}

HRESULT CKWRichEdit::XRichEditOleCallback::DeleteObject(IOleObject* /*lpoleobj*/) {
  return S_OK;
}

HRESULT CKWRichEdit::XRichEditOleCallback::QueryAcceptData(IDataObject* lpdataobj,
                                                           CLIPFORMAT* lpcfFormat, DWORD reco,
                                                           BOOL fReally, HGLOBAL hMetaPict) {
  DISCUSS_TRACE("CKWRichEdit::XRichEditOleCallback::QueryAcceptData");
  DISCUSS_RETURN(::QueryAcceptData(*m_pOwner, lpdataobj, lpcfFormat, reco, fReally, hMetaPict));
}

HRESULT CKWRichEdit::XRichEditOleCallback::ContextSensitiveHelp(BOOL /*fEnterMode*/) {
  return E_NOTIMPL;
}

HRESULT CKWRichEdit::XRichEditOleCallback::GetClipboardData(CHARRANGE* /*lpchrg*/, DWORD /*reco*/,
                                                            IDataObject** /*lplpdataobj*/) {
  return E_NOTIMPL;  // the control puts its own formats on the clipboard
}

HRESULT CKWRichEdit::XRichEditOleCallback::GetDragDropEffect(BOOL /*fDrag*/, DWORD /*grfKeyState*/,
                                                             DWORD* /*pdwEffect*/) {
  return E_NOTIMPL;
}

HRESULT CKWRichEdit::XRichEditOleCallback::GetContextMenu(WORD seltype, IOleObject* lpoleobj,
                                                          CHARRANGE* lpchrg, HMENU* lphmenu) {
  DISCUSS_TRACE("CKWRichEdit::XRichEditOleCallback::GetContextMenu");
  HMENU hMenu = m_pOwner->OnContextMenuRequest(seltype, lpoleobj, lpchrg);
  if (lphmenu != nullptr) *lphmenu = hMenu;
  // OnContextMenuRequest above returns null, so the answer is E_NOTIMPL; an override that returns
  // a menu has it passed to the control with S_OK.
  DISCUSS_RETURN(hMenu != nullptr ? S_OK : E_NOTIMPL);
}
