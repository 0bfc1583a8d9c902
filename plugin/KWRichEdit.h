// CKWRichEdit: the rich-text edit control of the discussion window, and CDiscussRichEdit, the
// class of both of its editors.
//
// The control adds to the platform's rich edit control a cached character and paragraph format
// of the selection with the operations the format bar, the colour menu and the window's
// bold/italic/underline commands use; link clicks; a scroll lock that stops the view following
// appended text while the user reads further up; the embedded-object callback (storage for
// objects, the drop and paste filter, the context menu); the clipboard, font, insert-object and
// object-verb commands.
//
// The callback is a nested interface object: its count and its interface queries go to the
// control's own component identity, which answers IRichEditOleCallback (and IUnknown) only. The
// control object itself holds the identity's one reference: the window that owns the control
// decides its life, not the count.
#pragma once

#include "platform/com/CmdTarget.h"
#include "platform/com/ComPtr.h"
#include "platform/richedit/RichEditCtrl.h"

class CCmdUI;

class CKWRichEdit : public CRichEditCtrl, public CCmdTarget {
 public:
  // The commands the control handles itself.
  static constexpr UINT ID_EDIT_COPY = 57634;
  static constexpr UINT ID_EDIT_CUT = 57635;
  static constexpr UINT ID_EDIT_PASTE = 57637;
  static constexpr UINT ID_FORMAT_FONT = 57696;
  static constexpr UINT ID_OLE_INSERT_NEW = 57856;
  static constexpr UINT ID_OBJECT_PRIMARY_VERB = 57646;
  static constexpr UINT ID_OBJECT_SECONDARY_VERB = 57645;

  // Within this many scroll units of the bottom the view follows appended text.
  static constexpr int kAutoScrollZone = 5;
  // The point sizes the font dialog offers.
  static constexpr int kFontSizeMin = 9;
  static constexpr int kFontSizeMax = 24;

  CKWRichEdit();
  ~CKWRichEdit() override;

  // Registers the embedded-object callback with the control. Once, after the window exists and
  // before any text or object is put in.
  void InitOle();
  // The show-only flag: the callback answers that the container shows its own user interface.
  void SetShowOnly(bool bShowOnly) { m_bShowOnly = bShowOnly; }
  // The scroll lock works only while tracking is on.
  void SetScrollTracking(bool bTracking) { m_bScrollTracking = bTracking; }

  // Reads the selection's character format into the cache and returns the cache.
  CHARFORMAT& GetCharFormatSelection();
  // Applies the record to the selection, with the wait cursor shown meanwhile.
  void SetCharFormat(CHARFORMAT cf);
  // Toggles an effect: a selection uniform in the attribute gets the effect flipped, a mixed one
  // gets it set throughout.
  void OnCharEffect(DWORD dwMask, DWORD dwEffect);
  // The command's check state: 2 when the attribute is mixed over the selection, else 1 when the
  // effect is on, 0 when off.
  void OnUpdateCharEffect(CCmdUI* pCmdUI, DWORD dwMask, DWORD dwEffect);
  // An explicit colour for the selection (no longer the automatic colour).
  void SetTextColor(COLORREF crColor);
  PARAFORMAT& GetParaFormatSelection();
  bool SetParaFormat(PARAFORMAT pf);

  // Embedded objects (always 0; 1 when inserted).
  int InsertFileObject(const char* lpszPath);
  int InsertFromFile(const char* lpszPath);

  // ---- the context menu, asked for by the callback's GetContextMenu
  // Remembers the object when it is the whole selection, finds out whether it is a file object,
  // lets ShowContextMenu show a menu, and hands the control no menu of its own (null).
  virtual HMENU OnContextMenuRequest(WORD seltype, IOleObject* lpoleobj, CHARRANGE* lpchrg);
  // Shows the menu for the selection; nothing in this class.
  virtual void ShowContextMenu(WORD seltype, IOleObject* lpoleobj, bool bFileObject);

  // ---- the commands
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnFormatFont();
  void OnInsertObject();
  void OnObjectPrimaryVerb();
  void OnObjectSecondaryVerb();

 protected:
  // The embedded-object callback, in the interface's slot order.
  class XRichEditOleCallback : public CInterfacePart<CKWRichEdit, IRichEditOleCallback> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetNewStorage(IStorage** lplpstg) override;
    HRESULT GetInPlaceContext(IOleInPlaceFrame** lplpFrame, IOleInPlaceUIWindow** lplpDoc,
                              OLEINPLACEFRAMEINFO* lpFrameInfo) override;
    HRESULT ShowContainerUI(BOOL fShow) override;
    HRESULT QueryInsertObject(CLSID* lpclsid, IStorage* lpstg, LONG cp) override;
    HRESULT DeleteObject(IOleObject* lpoleobj) override;
    HRESULT QueryAcceptData(IDataObject* lpdataobj, CLIPFORMAT* lpcfFormat, DWORD reco,
                            BOOL fReally, HGLOBAL hMetaPict) override;
    HRESULT ContextSensitiveHelp(BOOL fEnterMode) override;
    HRESULT GetClipboardData(CHARRANGE* lpchrg, DWORD reco, IDataObject** lplpdataobj) override;
    HRESULT GetDragDropEffect(BOOL fDrag, DWORD grfKeyState, DWORD* pdwEffect) override;
    HRESULT GetContextMenu(WORD seltype, IOleObject* lpoleobj, CHARRANGE* lpchrg,
                           HMENU* lphmenu) override;
  };
  friend class XRichEditOleCallback;

  // The identity is held by the control object, never deleted by its count.
  void OnFinalRelease() override {}

  void OnENLink(NMHDR* pNMHDR, LRESULT* pResult);
  void OnVScrollNotify();
  void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
  void OnSize(UINT nType, int cx, int cy);

  // The scroll lock's decision: the automatic vertical scrolling goes off more than the zone
  // above the bottom and comes back within it, each change once.
  void UpdateAutoScroll();
  // The scroll position and the bottom most position from the scroll bar.
  void ReadScrollRange();
  // Runs verb iVerb of the context object and forgets it.
  void RunContextObjectVerb(LONG iVerb);

  CHARFORMAT m_charFormat;
  PARAFORMAT m_paraFormat;
  bool m_bShowOnly = false;
  bool m_bScrollTracking = false;
  int m_nScrollPos = 0;
  int m_nMaxScrollPos = 0;
  bool m_bAutoScrollOn = true;
  // The object that was the whole selection at the last context-menu request. Held counted, so a
  // verb never reaches an object the text let go of meanwhile.
  ComPtr<IOleObject> m_pContextObject;
  XRichEditOleCallback m_xRichEditOleCallback{this};

  DECLARE_INTERFACE_MAP()
  DECLARE_MESSAGE_MAP()
};

// The editors of the discussion window: the context menu of the host's menu 152.
class CDiscussRichEdit : public CKWRichEdit {
 public:
  // The string resources of the two verb items of a file object.
  static constexpr UINT IDS_OBJECT_PRIMARY_VERB = 1927;
  static constexpr UINT IDS_OBJECT_SECONDARY_VERB = 1928;
  static constexpr UINT IDR_EDIT_CONTEXT_MENU = 152;

  CDiscussRichEdit() = default;

  // Set on the display editor: Cut, Paste and Insert Object are greyed in its menu.
  bool m_bReadOnlyMenu = false;

  void ShowContextMenu(WORD seltype, IOleObject* lpoleobj, bool bFileObject) override;
};
