// The control's window: binding to its widget, text, display lines, the selection, modes, the
// vertical view and the messages it answers itself.
#include "platform/richedit/RichEditCtrl.h"

#include "platform/richedit/LinkDetection.h"
#include "platform/richedit/RichEditState_p.h"
#include "platform/richedit/RichEditWidget_p.h"
#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/ui/gdi/SysColors.h"
#include "platform/ui/kernel/ControlNotify.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

// One display line: its paragraph and the line inside it (an invalid block past the last line).
struct CDisplayLine {
  QTextBlock block;
  QTextLine line;
};

// Line numbers come from the counts the paragraphs carry (see UpdateLineCounts), so that finding
// a line does not walk the text: a display that holds a long discussion asks on every message.
CDisplayLine FindDisplayLine(CRichEditState* pState, int nLine) {
  // Must precede the search by line number, which relies on the line counts stored in the
  // paragraphs.
  richedit::UpdateLineCounts(pState);
  CDisplayLine found;
  if (nLine < 0) return found;
  found.block = pState->pEdit->document()->findBlockByLineNumber(nLine);
  const QTextLayout* pLayout = found.block.isValid() ? found.block.layout() : nullptr;
  const int nInBlock = found.block.isValid() ? nLine - found.block.firstLineNumber() : 0;
  if (pLayout != nullptr && nInBlock < pLayout->lineCount()) found.line = pLayout->lineAt(nInBlock);
  return found;
}

QColor ColorOf(COLORREF cr) {
  return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

const QCursor& HandCursor() {
  // Built on first use, because a QCursor needs the running application, and kept for good,
  // because DefWindowProc passes its address on to SetCursor.
  static const QCursor cursor(Qt::PointingHandCursor);
  return cursor;
}

const QCursor& TextCursorShape() {
  static const QCursor cursor(Qt::IBeamCursor);
  return cursor;
}

}  // namespace

CRichEditCtrl::CRichEditCtrl() : m_pState(std::make_unique<CRichEditState>(this)) {}

CRichEditCtrl::~CRichEditCtrl() {
  // The signals go before the rest, so that nothing is reported into a state that is being taken
  // apart.
  m_pState->pSignals.reset();
  // The highlighter was made on the widget's document, so it is deleted here only while the widget
  // still exists; otherwise the pointer is just cleared.
  if (m_pState->pEdit != nullptr) delete m_pState->pHighlighter;
  m_pState->pHighlighter = nullptr;
  m_pState->objects.Detach();
}

QWidget* CRichEditCtrl::CreateControlWidget(QWidget* pParent) {
  return new CRichEditWidget(pParent);
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Needs a parent that already has its widget, and a control that is not bound to a window yet.
  if (pParentWnd == nullptr || pParentWnd->GetWidget() == nullptr || m_hWnd != nullptr)
    return FALSE;
  QWidget* pWidget = CreateControlWidget(pParentWnd->GetWidget());
  // Set before the control is bound, because PreSubclassWindow decides about the undo history from
  // isReadOnly. The cast relies on CreateControlWidget returning a QTextEdit, which an override
  // must keep to.
  if (dwStyle & ES_READONLY) static_cast<QTextEdit*>(pWidget)->setReadOnly(true);
  return AttachNewControl(this, pWidget, rect, nID, dwStyle);
}

void CRichEditCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  CRichEditState* pState = m_pState.get();
  auto* pEdit = qobject_cast<QTextEdit*>(GetWidget());
  if (pEdit == nullptr || pState->pEdit == pEdit) return;
  pState->pEdit = pEdit;
  pState->objects.Attach(pEdit);
  pState->pHighlighter = new richedit::CLinkHighlighter(pEdit->document());
  // A read-only display keeps no undo history: it would only grow.
  pEdit->document()->setUndoRedoEnabled(!pEdit->isReadOnly() && !pState->bUndoOff);
  richedit::ConnectSignals(pState);
}

QTextEdit* CRichEditCtrl::GetTextEdit() const {
  // Null before the control is bound and also when the bound widget is not a text edit, which is
  // why the methods below test the result first.
  return qobject_cast<QTextEdit*>(GetWidget());
}

// ---- text, lines and positions -----------------------------------------------------------------

long CRichEditCtrl::GetTextLength() const {
  const QTextEdit* pEdit = GetTextEdit();
  // Qt counts the separator that ends the last paragraph: an empty document has a characterCount
  // of 1 and so a length of 0.
  return pEdit != nullptr ? pEdit->document()->characterCount() - 1 : 0;
}

int CRichEditCtrl::GetLineCount() const {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return 0;
  richedit::UpdateLineCounts(m_pState.get());
  return pEdit->document()->lineCount();
}

int CRichEditCtrl::LineIndex(int nLine) const {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return 0;
  // A negative line means the line in which the selection starts, found through LineFromChar(-1).
  const CDisplayLine found = FindDisplayLine(m_pState.get(), nLine < 0 ? LineFromChar(-1) : nLine);
  // A line past the end gives the text length, not an error value.
  if (!found.block.isValid()) return static_cast<int>(GetTextLength());
  // textStart is relative to the paragraph: for a paragraph at position 100 whose line starts at
  // 30, the result is 130.
  return found.block.position() + (found.line.isValid() ? found.line.textStart() : 0);
}

int CRichEditCtrl::LineFromChar(long nIndex) const {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return 0;
  // The start of the selection counts, even when the caret stands at its other end.
  if (nIndex < 0) nIndex = pEdit->textCursor().selectionStart();
  // Positions past the end are pulled back to it, so that the search below finds the last
  // paragraph.
  nIndex = std::min(nIndex, GetTextLength());
  richedit::UpdateLineCounts(m_pState.get());
  const QTextBlock target = pEdit->document()->findBlock(static_cast<int>(nIndex));
  const int nLine = target.firstLineNumber();
  const QTextLayout* pLayout = target.layout();
  if (pLayout == nullptr) return nLine;
  // The layout wants a position inside the paragraph. For index 130 in a paragraph at 100 it is
  // 30; if that falls in the paragraph's second line (lineNumber 1) and the paragraph's first line
  // is number 4, the result is 5.
  const QTextLine line = pLayout->lineForTextPosition(static_cast<int>(nIndex) - target.position());
  return nLine + (line.isValid() ? line.lineNumber() : 0);
}

int CRichEditCtrl::LineLength(int nLine) const {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return 0;
  // As the system's: the argument is the position of a character in the line.
  const CDisplayLine found = FindDisplayLine(m_pState.get(), LineFromChar(nLine));
  if (!found.block.isValid()) return 0;
  // A block's length includes its separator, which is not part of the line's text; hence the minus
  // one.
  return found.line.isValid() ? found.line.textLength() : found.block.length() - 1;
}

// Finds the topmost paragraph by halving and then walks only that paragraph's lines, so the cost
// hardly grows with the length of the text.
int CRichEditCtrl::GetFirstVisibleLine() const {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return 0;
  richedit::UpdateLineCounts(m_pState.get());
  const QTextDocument* pDocument = pEdit->document();
  const QAbstractTextDocumentLayout* pLayout = pDocument->documentLayout();
  // The scroll bar counts in pixels of the document, so its value can be compared directly with
  // the layout's rectangles.
  const qreal nTop = pEdit->verticalScrollBar()->value();
  // The first paragraph whose bottom is below the view's top, by halving (paragraphs lie in
  // text order from the top down).
  int nLow = 0;
  // The last paragraph stays a candidate without being tested, so nLow ends on an existing
  // paragraph even when the view lies below all text.
  int nHigh = pDocument->blockCount() - 1;
  while (nLow < nHigh) {
    const int nMiddle = nLow + (nHigh - nLow) / 2;
    // A paragraph that ends exactly at the view's top shows no pixel, so it is passed over.
    if (pLayout->blockBoundingRect(pDocument->findBlockByNumber(nMiddle)).bottom() <= nTop)
      nLow = nMiddle + 1;
    else
      nHigh = nMiddle;
  }
  const QTextBlock block = pDocument->findBlockByNumber(nLow);
  const QRectF rect = pLayout->blockBoundingRect(block);
  const QTextLayout* pBlockLayout = block.layout();
  if (pBlockLayout != nullptr) {
    for (int i = 0; i < pBlockLayout->lineCount(); ++i) {
      const QTextLine line = pBlockLayout->lineAt(i);
      if (rect.top() + line.y() + line.height() > nTop) return block.firstLineNumber() + i;
    }
  }
  // Below the last line: the last line.
  return std::max(0, block.firstLineNumber() + richedit::LinesOf(block) - 1);
}

BOOL CRichEditCtrl::LineScroll(int nLines, int) {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return FALSE;
  const long long nWanted = static_cast<long long>(GetFirstVisibleLine()) + nLines;
  const int nLine = static_cast<int>(std::clamp<long long>(nWanted, 0, GetLineCount() - 1));
  const CDisplayLine found = FindDisplayLine(m_pState.get(), nLine);
  if (!found.block.isValid()) return FALSE;
  const QRectF rect = pEdit->document()->documentLayout()->blockBoundingRect(found.block);
  const qreal nY = rect.top() + (found.line.isValid() ? found.line.y() : 0);
  // The bar limits the value to its own range, so a line near the end may not reach the top of the
  // view; the result is TRUE all the same.
  pEdit->verticalScrollBar()->setValue(static_cast<int>(nY));
  return TRUE;
}

void CRichEditCtrl::ScrollCaret() {
  if (QTextEdit* pEdit = GetTextEdit()) pEdit->ensureCursorVisible();
}

// ---- selection ---------------------------------------------------------------------------------

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
  nStartChar = nEndChar = 0;
  if (const QTextEdit* pEdit = GetTextEdit()) {
    const QTextCursor cursor = pEdit->textCursor();
    // Start and end are in text order, whichever way the selection was made; without a selection
    // both are the caret's position.
    nStartChar = cursor.selectionStart();
    nEndChar = cursor.selectionEnd();
  }
}

void CRichEditCtrl::GetSel(CHARRANGE& cr) const {
  long nStart = 0, nEnd = 0;
  GetSel(nStart, nEnd);
  cr.cpMin = static_cast<LONG>(nStart);
  cr.cpMax = static_cast<LONG>(nEnd);
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return;
  richedit::COperationScope scope(m_pState.get());
  QTextCursor cursor = pEdit->textCursor();
  // A negative start drops the selection and leaves the caret in place, whatever the end is.
  if (nStartChar < 0) {
    cursor.clearSelection();
  } else {
    const long nLength = GetTextLength();
    const long nStart = std::min(nStartChar, nLength);
    // A negative or too large end means the end of the text, so 0 and -1 select everything.
    const long nEnd = (nEndChar < 0 || nEndChar > nLength) ? nLength : nEndChar;
    cursor.setPosition(static_cast<int>(nStart));
    // The first setPosition puts the anchor at the start; this one moves the caret alone, so the
    // caret ends up at nEnd.
    cursor.setPosition(static_cast<int>(nEnd), QTextCursor::KeepAnchor);
  }
  // Selecting scrolls the caret into view only where the owner lets the view follow the text.
  QScrollBar* pBar = pEdit->verticalScrollBar();
  // Read before setTextCursor, which may scroll, so that the old position can be put back below.
  const int nValue = pBar->value();
  pEdit->setTextCursor(cursor);
  if (!(m_pState->dwOptions & ECO_AUTOVSCROLL)) pBar->setValue(nValue);
}

void CRichEditCtrl::SetSel(CHARRANGE& cr) {
  SetSel(cr.cpMin, cr.cpMax);
}

WORD CRichEditCtrl::GetSelectionType() const {
  const QTextEdit* pEdit = GetTextEdit();
  return pEdit != nullptr ? m_pState->objects.SelectionType(pEdit->textCursor()) : SEL_EMPTY;
}

std::string CRichEditCtrl::GetSelText() const {
  const QTextEdit* pEdit = GetTextEdit();
  // ToControlText is the way out for text, here and in GetPlainText; FromControlText in ReplaceSel
  // is the way in.
  return pEdit != nullptr ? richedit::ToControlText(pEdit->textCursor().selectedText())
                          : std::string();
}

// Does not look at the read-only mode, unlike Cut, Paste and Clear, so a program can fill a
// read-only display with it.
void CRichEditCtrl::ReplaceSel(const char* lpszNewText, BOOL bCanUndo) {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return;
  CRichEditState* pState = m_pState.get();
  richedit::COperationScope scope(pState);
  richedit::CInsertionView view(pState);
  QTextDocument* pDocument = pEdit->document();
  // Remembered rather than assumed to be on: a read-only display has undo switched off and must
  // stay that way afterwards.
  const bool bUndo = pDocument->isUndoRedoEnabled();
  // What cannot be undone leaves nothing before it to undo either.
  if (!bCanUndo) pDocument->setUndoRedoEnabled(false);
  QTextCursor cursor = pEdit->textCursor();
  QTextCharFormat format = pEdit->currentCharFormat();
  if (cursor.hasSelection()) {
    QTextCursor first(pDocument);
    // A cursor's charFormat is that of the character before it. For a selection from 5 to 9,
    // position 6 gives the format of character 5, the first one replaced.
    first.setPosition(cursor.selectionStart() + 1);
    format = first.charFormat();
  }
  // Text never takes the format of an object it comes next to.
  format = richedit::TextFormatOf(format);
  // One step to undo of its own, not merged into the text typed or put in before.
  cursor.beginEditBlock();
  // insertText replaces the selection. A null or empty text therefore just deletes it.
  cursor.insertText(richedit::FromControlText(lpszNewText != nullptr ? lpszNewText : ""), format);
  cursor.endEditBlock();
  pEdit->setTextCursor(cursor);
  if (!bCanUndo) pDocument->setUndoRedoEnabled(bUndo);
}

void CRichEditCtrl::Clear() {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr || pEdit->isReadOnly()) return;
  richedit::COperationScope scope(m_pState.get());
  QTextCursor cursor = pEdit->textCursor();
  // Does nothing without a selection, and unlike Cut leaves the clipboard alone.
  cursor.removeSelectedText();
  pEdit->setTextCursor(cursor);
}

std::string CRichEditCtrl::GetPlainText() const {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return std::string();
  // A separate cursor on the document, so that the user's selection and caret do not move.
  QTextCursor all(pEdit->document());
  all.select(QTextCursor::Document);
  return richedit::ToControlText(all.selectedText());
}

std::string CRichEditCtrl::GetTextRange(long nFirst, long nLast) const {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return std::string();
  const long nLength = GetTextLength();
  nFirst = std::clamp(nFirst, 0L, nLength);
  nLast = std::clamp(nLast, nFirst, nLength);
  QTextCursor range(pEdit->document());
  range.setPosition(static_cast<int>(nFirst));
  range.setPosition(static_cast<int>(nLast), QTextCursor::KeepAnchor);
  return richedit::ToControlText(range.selectedText());
}

// ---- modes -------------------------------------------------------------------------------------

BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly) {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return FALSE;
  pEdit->setReadOnly(bReadOnly != FALSE);
  pEdit->document()->setUndoRedoEnabled(bReadOnly == FALSE && !m_pState->bUndoOff);
  if (bReadOnly) m_pState->objects.ReleaseDeletedObjects();  // the history went
  return TRUE;
}

COLORREF CRichEditCtrl::SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
  CRichEditState* pState = m_pState.get();
  // While the system colour is in use, that colour is reported as the previous one, not the stored
  // crBackground.
  const COLORREF crPrevious =
      pState->bSysBackground ? GetSysColor(COLOR_WINDOW) : pState->crBackground;
  pState->bSysBackground = bSysColor != FALSE;
  // Kept even when the system colour is chosen, but not used for painting as long as
  // bSysBackground is set.
  pState->crBackground = cr;
  if (QTextEdit* pEdit = GetTextEdit()) {
    QPalette palette = pEdit->palette();
    palette.setColor(QPalette::Base, pState->bSysBackground
                                         ? QApplication::palette().color(QPalette::Base)
                                         : ColorOf(cr));
    pEdit->setPalette(palette);
  }
  return crPrevious;
}

void CRichEditCtrl::EmptyUndoBuffer() {
  if (QTextEdit* pEdit = GetTextEdit()) {
    QTextDocument* pDocument = pEdit->document();
    const bool bUndo = pDocument->isUndoRedoEnabled();
    pDocument->setUndoRedoEnabled(false);  // drops the history
    // Goes back to the earlier setting, so a control without undo does not gain it here.
    pDocument->setUndoRedoEnabled(bUndo);
    // With the history gone, no undo can bring a deleted object back into the text.
    m_pState->objects.ReleaseDeletedObjects();
  }
}

UINT CRichEditCtrl::SetUndoLimit(UINT nLimit) {
  QTextEdit* pEdit = GetTextEdit();
  m_pState->bUndoOff = nLimit == 0;
  if (pEdit != nullptr) {
    pEdit->document()->setUndoRedoEnabled(!pEdit->isReadOnly() && !m_pState->bUndoOff);
    if (m_pState->bUndoOff) m_pState->objects.ReleaseDeletedObjects();  // the history went
  }
  return nLimit;
}

BOOL CRichEditCtrl::CanUndo() const {
  const QTextEdit* pEdit = GetTextEdit();
  return pEdit != nullptr && pEdit->document()->isUndoAvailable();
}

void CRichEditCtrl::Undo() {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return;
  richedit::COperationScope scope(m_pState.get());
  pEdit->undo();
}

DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask) {
  const DWORD dwPrevious = m_pState->dwEventMask;
  // The mask takes effect with the next message; NotifyLink and the mouse handling read it each
  // time. The old mask is returned so that a caller can add bits or restore it.
  m_pState->dwEventMask = dwEventMask;
  return dwPrevious;
}

DWORD CRichEditCtrl::GetEventMask() const {
  return m_pState->dwEventMask;
}

BOOL CRichEditCtrl::SetAutoURLDetect(BOOL bEnable) {
  CRichEditState* pState = m_pState.get();
  const bool bWanted = bEnable != FALSE;
  // An unchanged setting returns early and spares a pass over the whole text.
  if (pState->bAutoUrlDetect == bWanted) return TRUE;
  pState->bAutoUrlDetect = bWanted;
  if (QTextEdit* pEdit = GetTextEdit()) {
    // Raised around DetectLinks only, so that the document changes it makes can be told from edits
    // of the text. It has to come down again before returning.
    pState->bApplyingLinks = true;
    // Covers the whole text with the new setting, so existing text follows the switch and not just
    // what is typed later.
    richedit::DetectLinks(pEdit->document(), 0, static_cast<int>(GetTextLength()), bWanted);
    pState->bApplyingLinks = false;
  }
  return TRUE;
}

UINT CRichEditCtrl::SetOptions(WORD wOp, DWORD dwFlags) {
  const DWORD dwCurrent = GetOptions();
  DWORD dwWanted = dwCurrent;
  switch (wOp) {
    case ECOOP_SET:
      dwWanted = dwFlags;
      break;
    case ECOOP_OR:
      dwWanted = dwCurrent | dwFlags;
      break;
    case ECOOP_AND:
      dwWanted = dwCurrent & dwFlags;
      break;
    case ECOOP_XOR:
      dwWanted = dwCurrent ^ dwFlags;
      break;
    default:
      return dwCurrent;  // not an operation: nothing changes
  }
  // The XOR leaves only the bits that change, so SetReadOnly runs just when the read-only bit
  // flips.
  if ((dwWanted ^ dwCurrent) & ECO_READONLY) SetReadOnly((dwWanted & ECO_READONLY) != 0);
  // The read-only bit is never stored: the widget holds that mode, and GetOptions adds the bit
  // from there. A direct SetReadOnly call thus cannot leave the options out of date.
  m_pState->dwOptions = dwWanted & ~ECO_READONLY;
  return GetOptions();
}

UINT CRichEditCtrl::GetOptions() const {
  const QTextEdit* pEdit = GetTextEdit();
  const bool bReadOnly = pEdit != nullptr && pEdit->isReadOnly();
  return m_pState->dwOptions | (bReadOnly ? ECO_READONLY : 0);
}

// The scroll bar's maximum is the largest position; the system's record counts its range up to
// the last pixel shown, so nMax = maximum + nPage - 1 and nMax - nPage + 1 is the largest nPos.
// A widget not yet laid out has no page: it counts as one pixel, so the relation still holds.
BOOL CRichEditCtrl::GetScrollInfo(int nBar, SCROLLINFO* lpScrollInfo, UINT nMask) const {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr || lpScrollInfo == nullptr || (nBar != SB_VERT && nBar != SB_HORZ))
    return FALSE;
  // Comes before any reading of the bar, whose range and page depend on the layout.
  richedit::SyncLayout(pEdit);
  const QScrollBar* pBar =
      nBar == SB_VERT ? pEdit->verticalScrollBar() : pEdit->horizontalScrollBar();
  const int nPage = std::max(1, pBar->pageStep());
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  lpScrollInfo->fMask = nMask;
  // Only the fields named in nMask are written; the others keep what the caller had in them.
  if (nMask & SIF_RANGE) {
    lpScrollInfo->nMin = 0;
    // With a maximum of 900 and a page of 100, nMax is 999, and 999 - 100 + 1 gives back 900 as
    // the largest position.
    lpScrollInfo->nMax = pBar->maximum() + nPage - 1;
  }
  if (nMask & SIF_PAGE) lpScrollInfo->nPage = static_cast<UINT>(nPage);
  if (nMask & SIF_POS) lpScrollInfo->nPos = pBar->value();
  // Differs from nPos while the slider has been moved and the bar has not yet taken over the
  // value.
  if (nMask & SIF_TRACKPOS) lpScrollInfo->nTrackPos = pBar->sliderPosition();
  return TRUE;
}

int CRichEditCtrl::GetScrollPos(int nBar) const {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return 0;
  // Any bar other than SB_HORZ is read as the vertical one, whereas GetScrollInfo refuses unknown
  // bars.
  return (nBar == SB_HORZ ? pEdit->horizontalScrollBar() : pEdit->verticalScrollBar())->value();
}

// ---- messages ----------------------------------------------------------------------------------

void CRichEditCtrl::ScrollByRequest(UINT nCode, UINT nPos) {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) return;
  QScrollBar* pBar = pEdit->verticalScrollBar();
  // A request the scroll bar made of its own action: the bar applies it when the message
  // returns, so scrolling here too would scroll twice.
  if (pBar->sliderPosition() != pBar->value()) return;
  // Held in 64 bits so that adding a step or a page cannot overflow; the clamp at the end brings
  // the result back into the bar's range.
  const long long nValue = pBar->value();
  long long nWanted = nValue;
  switch (nCode) {
    case SB_LINEUP:
      nWanted = nValue - pBar->singleStep();
      break;
    case SB_LINEDOWN:
      nWanted = nValue + pBar->singleStep();
      break;
    case SB_PAGEUP:
      nWanted = nValue - pBar->pageStep();
      break;
    case SB_PAGEDOWN:
      nWanted = nValue + pBar->pageStep();
      break;
    case SB_TOP:
      nWanted = pBar->minimum();
      break;
    case SB_BOTTOM:
      nWanted = pBar->maximum();
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The position comes in 16 bits; the bar's own report of where it is needs nothing.
      if (nPos == (static_cast<UINT>(nValue) & 0xFFFF)) return;
      nWanted = nPos;
      break;
    default:
      // Codes that name no movement leave the bar as it is.
      return;
  }
  pBar->setValue(
      static_cast<int>(std::clamp<long long>(nWanted, pBar->minimum(), pBar->maximum())));
}

bool CRichEditCtrl::LinkAt(QPoint ptViewport, CHARRANGE& cr) const {
  const QTextEdit* pEdit = GetTextEdit();
  // The point is in viewport coordinates, so callers map it first. Points outside, such as over a
  // scroll bar, are on no link.
  if (pEdit == nullptr || !pEdit->viewport()->rect().contains(ptViewport)) return false;
  const int nChar = richedit::CharacterAt(pEdit, ptViewport);
  int nStart = 0, nEnd = 0;
  if (nChar < 0 || !richedit::LinkRangeAt(pEdit->document(), nChar, nStart, nEnd)) return false;
  // Written only when a link was found; on false the caller's range is unchanged.
  cr = {nStart, nEnd};
  return true;
}

bool CRichEditCtrl::NotifyLink(UINT message, WPARAM wParam, LPARAM lParam, const CHARRANGE& cr) {
  QTextEdit* pEdit = GetTextEdit();
  // False means either that the parent was not asked or that it answered zero. In both cases the
  // caller goes on with its own handling.
  if (pEdit == nullptr || !(m_pState->dwEventMask & ENM_LINK)) return false;
  ENLINK link{};
  link.msg = message;
  link.wParam = wParam;
  link.lParam = lParam;
  link.chrg = cr;
  // Only the header's address is passed, and the ENLINK around it lives on this stack frame, so
  // the parent may use it only during the call.
  return SendControlNotify(pEdit, &link.nmhdr, EN_LINK) != 0;
}

LRESULT CRichEditCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CUT:
      Cut();
      return 0;
    case WM_COPY:
      Copy();
      return 0;
    case WM_PASTE:
      Paste();
      return 0;
    case WM_CLEAR:
      Clear();
      return 0;
    case WM_UNDO:
      // The answer tells the sender whether there was anything to undo.
      if (!CanUndo()) return FALSE;
      Undo();
      return TRUE;
    case EM_SETOLECALLBACK:
      return SetOLECallback(reinterpret_cast<IRichEditOleCallback*>(lParam));
    case EM_GETOLEINTERFACE: {
      auto** ppOle = reinterpret_cast<IRichEditOle**>(lParam);
      // lParam is the address that receives the interface. Without a text edit, null is stored
      // there and the answer is FALSE.
      if (ppOle == nullptr) return FALSE;
      *ppOle = GetIRichEditOle();
      return *ppOle != nullptr;
    }
    case WM_VSCROLL:
      // The low word carries the scroll code, the high word the 16-bit position that only the
      // thumb codes use.
      ScrollByRequest(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE: {
      QTextEdit* pEdit = GetTextEdit();
      if (pEdit == nullptr) break;
      // The casts keep the sign: a mouse dragged left of the window sends 0xFFFF, which must
      // become -1 and not 65535.
      const QPoint ptClient(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
      CHARRANGE cr{};
      // A non-zero answer to EN_LINK means the parent took the mouse message.
      if ((m_pState->dwEventMask & ENM_LINK) &&
          LinkAt(pEdit->viewport()->mapFrom(pEdit, ptClient), cr) &&
          NotifyLink(message, wParam, lParam, cr))
        return 0;
      break;
    }
    case WM_SETCURSOR: {
      QTextEdit* pEdit = GetTextEdit();
      // The low word is the hit-test code; the frame and other parts outside the client area get
      // the default handling.
      if (pEdit == nullptr || LOWORD(lParam) != HTCLIENT) break;
      // This message carries no point, so the mouse position is asked for on the screen and
      // mapped.
      const QPoint ptViewport = pEdit->viewport()->mapFromGlobal(QCursor::pos());
      if (!pEdit->viewport()->rect().contains(ptViewport)) break;
      // The hand over a link first: a parent that answers EN_LINK may set a cursor of its own.
      CHARRANGE cr{};
      // Does not depend on ENM_LINK: the hand shows over a link even when the parent gets no
      // notifications.
      if (LinkAt(ptViewport, cr)) {
        ::SetCursor(const_cast<QCursor*>(&HandCursor()));
        // The answer is ignored, because the cursor is already set and the message counts as
        // handled either way.
        NotifyLink(message, wParam, lParam, cr);
      } else {
        ::SetCursor(const_cast<QCursor*>(&TextCursorShape()));
      }
      // Returns without the default handling, which could replace the cursor just set.
      return TRUE;
    }
    default:
      break;
  }
  // Mouse messages that no parent took over come here as well, along with everything the switch
  // does not answer.
  return CWnd::DefWindowProc(message, wParam, lParam);
}
