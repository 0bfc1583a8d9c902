// CRichEditCtrl: the rich-text edit control, a window over a QTextEdit.
//
// Positions follow the control's model (RichEditTypes.h): one per character, paragraph end and
// embedded object. Lines are display lines (wrapped lines count). Texts cross in UTF-8, the
// system code page. The control tells its parent what happens through WM_COMMAND (EN_CHANGE,
// EN_VSCROLL) and WM_NOTIFY (EN_LINK, EN_SELCHANGE, EN_DROPFILES) as its event mask allows;
// both are reflected to the control's own object first.
//
// Dialog templates name the control's widget "QTextEdit"; AfxInitRichEdit() makes the template
// loader build the control's own widget for that class (a QTextEdit that routes paste, drop and
// context-menu requests through the control). A module calls it once before it shows a template.
#pragma once

#include "platform/richedit/ole/OleObjects.h"
#include "platform/richedit/RichEditTypes.h"
#include "platform/ui/kernel/Wnd.h"

#include <memory>
#include <string>

class QPoint;
class QTextEdit;
class QWidget;
struct CRichEditState;

// Clipboard and edit messages that every edit control answers.
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
// The rich edit messages the system sends by number.
inline constexpr UINT EM_GETOLEINTERFACE = WM_USER + 60;  // lParam: IRichEditOle** (counted)
inline constexpr UINT EM_SETOLECALLBACK = WM_USER + 70;   // lParam: IRichEditOleCallback*

// Registers the control's widget with the dialog-template loader for the class "QTextEdit".
// Idempotent; TRUE on success.
PV_RICHEDIT_API BOOL AfxInitRichEdit();

class CRichEditCtrl;

// Several changes to a control made as one: while the object lives, the control's operations
// change the text without laying it out, notifying the parent or moving the view; when it goes,
// the text is laid out once, the view moves as one insertion would move it (ECO_AUTOVSCROLL) and
// the parent hears what changed. The changes are one step to undo. Operations that read display
// lines (GetLineCount, LineIndex, GetFirstVisibleLine) see the layout from before the batch.
class PV_RICHEDIT_API CRichEditBatch {
 public:
  explicit CRichEditBatch(CRichEditCtrl& ctrl);
  ~CRichEditBatch();
  CRichEditBatch(const CRichEditBatch&) = delete;
  CRichEditBatch& operator=(const CRichEditBatch&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};

class PV_RICHEDIT_API CRichEditCtrl : public CWnd {
 public:
  CRichEditCtrl();
  ~CRichEditCtrl() override;

  // The control's own widget (what AfxInitRichEdit hands the template loader).
  static QWidget* CreateControlWidget(QWidget* pParent);
  // A control made in code: the control's widget as a child of pParentWnd with the id, at rect
  // (WS_VISIBLE shows it, ES_READONLY makes it read-only).
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // ---- text, lines and positions
  long GetTextLength() const;  // positions in the whole content
  int GetLineCount() const;
  // The position of the first character of display line nLine (-1: the caret's line); a line past
  // the end gives the end of the text.
  int LineIndex(int nLine = -1) const;
  int LineFromChar(long nIndex = -1) const;  // -1: the caret's line
  // The length of the display line that holds position nLine (-1: the caret's line), without its
  // paragraph end; a position past the end counts as the end.
  int LineLength(int nLine = -1) const;
  int GetFirstVisibleLine() const;
  // Scrolls by display lines (positive: down).
  BOOL LineScroll(int nLines, int nChars = 0);
  // Scrolls the caret into view.
  void ScrollCaret();

  // ---- selection
  void GetSel(long& nStartChar, long& nEndChar) const;
  void GetSel(CHARRANGE& cr) const;
  // Selects nStartChar..nEndChar (either order; -1 or past the end: to the end; start -1: no
  // selection, the caret stays).
  void SetSel(long nStartChar, long nEndChar);
  void SetSel(CHARRANGE& cr);
  WORD GetSelectionType() const;   // SEL_* bits
  std::string GetSelText() const;  // UTF-8; objects are left out
  // Replaces the selection (at the caret when there is none) with plain text in the current
  // character format.
  void ReplaceSel(const char* lpszNewText, BOOL bCanUndo = FALSE);
  void Clear();                      // deletes the selection
  std::string GetPlainText() const;  // the whole content, paragraphs ended by "\r\n"
  // The text of positions nFirst up to nLast (clamped to the text), as GetPlainText gives it;
  // it reads no display lines, so a hidden control is not laid out for it.
  std::string GetTextRange(long nFirst, long nLast) const;

  // ---- formats
  // Reads the selection's character format: dwMask says which attributes are the same over
  // the whole selection (at the caret: the format new text gets). Returns dwMask. cbSize must
  // be 60; otherwise nothing is read and 0 returned.
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
  // Applies the attributes dwMask names to the selection (at the caret: to what is typed next).
  BOOL SetSelectionCharFormat(CHARFORMAT& cf);
  DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
  BOOL SetDefaultCharFormat(CHARFORMAT& cf);
  // The paragraph format of the selection's paragraphs, with the same uniformity rule; cbSize
  // must be 156.
  DWORD GetParaFormat(PARAFORMAT& pf) const;
  BOOL SetParaFormat(PARAFORMAT& pf);

  // ---- streams: SF_RTF or SF_TEXT, with SFF_SELECTION. In replaces the selection (or all of
  // the content without SFF_SELECTION) with what the callback delivers, in chunks, until it
  // moves zero bytes or answers non-zero; out writes RTF of the whole content (or the
  // selection) or its plain text. Both return the number of characters (in) or bytes (out)
  // moved; es.dwError receives the callback's answer when it stopped the stream.
  long StreamIn(int nFormat, EDITSTREAM& es);
  long StreamOut(int nFormat, EDITSTREAM& es);

  // ---- modes
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  // The background: the system window colour (bSysColor) or cr. Returns the previous colour.
  COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr);
  void EmptyUndoBuffer();
  // How many steps the control keeps to undo: 0 keeps none, also while the control is writable
  // (a display the program writes into, which nobody edits); any other limit keeps the history
  // of a writable control again, without a bound. Returns nLimit.
  UINT SetUndoLimit(UINT nLimit);
  BOOL CanUndo() const;
  void Undo();
  DWORD SetEventMask(DWORD dwEventMask);  // returns the previous mask
  DWORD GetEventMask() const;
  // Automatic link detection: web and mail addresses in the text get the link effect
  // (CFE_LINK) and, with ENM_LINK, send EN_LINK for mouse events over them.
  BOOL SetAutoURLDetect(BOOL bEnable = TRUE);
  // ECOOP_SET/OR/AND/XOR with ECO_* options; returns the options now in force.
  UINT SetOptions(WORD wOp, DWORD dwFlags);
  UINT GetOptions() const;
  // The vertical scroll bar: nMin 0, nMax, nPage and nPos in pixels of the content.
  BOOL GetScrollInfo(int nBar, SCROLLINFO* lpScrollInfo, UINT nMask = SIF_ALL) const;
  int GetScrollPos(int nBar) const;

  // ---- clipboard and drops. Pasted and dropped data pass through the callback's
  // QueryAcceptData first.
  void Cut();
  void Copy();
  void Paste();
  BOOL CanPaste(UINT nFormat = 0) const;
  // Whether files dropped on the control are offered to it at all.
  void DragAcceptFiles(BOOL bAccept = TRUE);

  // ---- embedded objects
  // The control's object interface, a counted reference (the caller releases it); null when
  // the control has no window.
  IRichEditOle* GetIRichEditOle() const;
  // The owner's callback (counted by the control until replaced or the control goes).
  BOOL SetOLECallback(IRichEditOleCallback* pCallback);

  // The control's state; for the control's own modules only.
  CRichEditState* State() const { return m_pState.get(); }
  QTextEdit* GetTextEdit() const;

 protected:
  void PreSubclassWindow() override;
  // WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, WM_UNDO, EM_SETOLECALLBACK, EM_GETOLEINTERFACE and
  // WM_VSCROLL (SB_LINEUP/DOWN, SB_PAGEUP/DOWN, SB_TOP/BOTTOM, SB_THUMBPOSITION) are handled
  // here as the platform control handles them.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // WM_VSCROLL's default: one scroll by the request.
  void ScrollByRequest(UINT nCode, UINT nPos);
  // The link under a point of the widget's viewport: true with its characters.
  bool LinkAt(QPoint ptViewport, CHARRANGE& cr) const;
  // EN_LINK for a mouse message over the link cr, as the event mask allows; true when the parent
  // answered non-zero (it took the message).
  bool NotifyLink(UINT message, WPARAM wParam, LPARAM lParam, const CHARRANGE& cr);

  std::unique_ptr<CRichEditState> m_pState;
};
