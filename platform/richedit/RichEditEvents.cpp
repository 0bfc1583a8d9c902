// What the control tells its parent (EN_CHANGE, EN_VSCROLL, EN_SELCHANGE), the link detection
// that follows every change, and how the control's own operations hold both back until they end.
#include "platform/richedit/LinkDetection.h"
#include "platform/richedit/RichEditState_p.h"
#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/ui/gdi/SysColors.h"
#include "platform/ui/kernel/ControlNotify.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace richedit {
namespace {

// FlushPending loops on this. A dirty range counts as pending work of its own, and a negative
// nDirtyFrom means there is none.
bool AnythingPending(const CRichEditState* pState) {
  return pState->nDirtyFrom >= 0 || pState->bChangePending || pState->bSelectionPending ||
         pState->bScrollPending;
}

void MarkDirty(CRichEditState* pState, int nFrom, int nTo) {
  if (pState->nDirtyFrom < 0) {
    pState->nDirtyFrom = nFrom;
    pState->nDirtyTo = nTo;
  } else {
    pState->nDirtyFrom = std::min(pState->nDirtyFrom, nFrom);
    pState->nDirtyTo = std::max(pState->nDirtyTo, nTo);
  }
}

// Takes the range and resets it before anything else, even with detection off; otherwise
// AnythingPending would stay true and FlushPending would not end. While bApplyingLinks is set, the
// contentsChange handler ignores the link formatting, so it neither marks text dirty nor counts as
// a change to report.
void RunLinkDetection(CRichEditState* pState, QTextEdit* pEdit) {
  const int nFrom = pState->nDirtyFrom;
  const int nTo = pState->nDirtyTo;
  pState->nDirtyFrom = pState->nDirtyTo = -1;
  if (!pState->bAutoUrlDetect || nFrom < 0) return;
  QTextDocument* pDocument = pEdit->document();
  // characterCount() includes the final paragraph end, so an empty document gives 0 here. The
  // range may have been recorded before a later deletion shortened the text, hence the clamping.
  const int nLast = pDocument->characterCount() - 1;
  pState->bApplyingLinks = true;
  DetectLinks(pDocument, std::min(nFrom, nLast), std::min(nTo, nLast));
  pState->bApplyingLinks = false;
}

// One caret move can raise both cursorPositionChanged and selectionChanged; the comparison with
// lastSelection lets it through once. The new selection is stored before the mask is tested, so
// turning ENM_SELCHANGE on later does not report an old move.
void SendSelectionChange(CRichEditState* pState, QTextEdit* pEdit) {
  const QTextCursor cursor = pEdit->textCursor();
  const CHARRANGE cr{cursor.selectionStart(), cursor.selectionEnd()};
  if (cr.cpMin == pState->lastSelection.cpMin && cr.cpMax == pState->lastSelection.cpMax) return;
  pState->lastSelection = cr;
  if (!(pState->dwEventMask & ENM_SELCHANGE)) return;
  SELCHANGE change{};
  change.chrg = cr;
  change.seltyp = pState->objects.SelectionType(cursor);
  SendControlNotify(pEdit, &change.nmhdr, EN_SELCHANGE);
}

// A scroll position that moved and came back before the flush sends nothing.
void SendScroll(CRichEditState* pState, QTextEdit* pEdit) {
  const int nValue = pEdit->verticalScrollBar()->value();
  if (nValue == pState->nLastScroll) return;
  pState->nLastScroll = nValue;
  if (pState->dwEventMask & ENM_SCROLL) SendControlCommand(pEdit, EN_VSCROLL);
}

// The signal arrived outside an operation of the control's own: the user typed or scrolled.
void FlushIfIdle(CRichEditState* pState) {
  if (pState->nOperationDepth == 0) FlushPending(pState);
}

}  // namespace

// Scopes nest: while any is open, signals only set pending flags.
COperationScope::COperationScope(CRichEditState* pState) : m_pState(pState) {
  ++m_pState->nOperationDepth;
}

// Only the outermost scope flushes. The flush runs the parent's handlers, which may destroy the
// control, so code after the scope must not rely on the state still being there.
COperationScope::~COperationScope() {
  if (--m_pState->nOperationDepth == 0) FlushPending(m_pState);
}

CInsertionView::CInsertionView(CRichEditState* pState) : m_pState(pState) {
  if (QTextEdit* pEdit = pState->pEdit) {
    m_bHidden = !pEdit->isVisible();
    if (!m_bHidden) SyncLayout(pEdit);
    const QScrollBar* pBar = pEdit->verticalScrollBar();
    m_nValue = pBar->value();
    m_bAtBottom = m_nValue >= pBar->maximum();
  }
}

CInsertionView::~CInsertionView() {
  QTextEdit* pEdit = m_pState->pEdit;
  if (pEdit == nullptr) return;
  QScrollBar* pBar = pEdit->verticalScrollBar();
  if (!(m_pState->dwOptions & ECO_AUTOVSCROLL)) {
    if (!m_bHidden) SyncLayout(pEdit);
    pBar->setValue(m_nValue);
    return;
  }
  if (m_bHidden) {
    // The first insertion since the control hid decides, as the view it found is the one shown.
    if (m_pState->pendingView == CRichEditState::PendingView::None)
      m_pState->pendingView =
          m_bAtBottom ? CRichEditState::PendingView::Bottom : CRichEditState::PendingView::Caret;
    if (!m_pState->heldBarPolicy && pEdit->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
      m_pState->heldBarPolicy = Qt::ScrollBarAsNeeded;
      pEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    return;
  }
  SyncLayout(pEdit);
  if (m_bAtBottom)
    pBar->setValue(pBar->maximum());
  else
    pEdit->ensureCursorVisible();
}

void ApplyPendingView(CRichEditState* pState) {
  QTextEdit* pEdit = pState->pEdit;
  const CRichEditState::PendingView view = std::exchange(pState->pendingView, {});
  if (pEdit == nullptr) return;
  // Qt laid the text out beside the bar; a view it fills keeps the bar, so nothing moves.
  if (const std::optional<Qt::ScrollBarPolicy> policy = std::exchange(pState->heldBarPolicy, {}))
    pEdit->setVerticalScrollBarPolicy(*policy);
  if (view == CRichEditState::PendingView::None) return;
  COperationScope scope(pState);  // the parent hears of the scrolling once, as after an insertion
  SyncLayout(pEdit);
  if (view == CRichEditState::PendingView::Bottom)
    pEdit->verticalScrollBar()->setValue(pEdit->verticalScrollBar()->maximum());
  else
    pEdit->ensureCursorVisible();
}

// Sends one notification per pass, change before selection before scroll, and detects links first
// so that the parent finds them in place on EN_CHANGE. bFlushing stops signals raised by a
// handler's own edits from starting a nested flush; the running loop picks them up.
void FlushPending(CRichEditState* pState) {
  if (pState->bFlushing || pState->nOperationDepth > 0) return;
  QPointer<QTextEdit> pEdit = pState->pEdit;
  if (pEdit == nullptr) return;
  // A weak reference, so it can tell after each send whether pState still exists; once it has
  // expired, not even bFlushing may be reset.
  const std::weak_ptr<int> life = pState->pLife;
  pState->bFlushing = true;
  // A parent's handler may change the control again; what it leaves pending is sent here too.
  while (pEdit != nullptr && AnythingPending(pState)) {
    RunLinkDetection(pState, pEdit);
    if (pState->bChangePending) {
      // Cleared before sending, so a change made inside the handler sets it again and gets its own
      // notification.
      pState->bChangePending = false;
      if (pState->dwEventMask & ENM_CHANGE) SendControlCommand(pEdit, EN_CHANGE_RICH);
    } else if (pState->bSelectionPending) {
      pState->bSelectionPending = false;
      SendSelectionChange(pState, pEdit);
    } else if (pState->bScrollPending) {
      pState->bScrollPending = false;
      SendScroll(pState, pEdit);
    }
    if (life.expired()) return;  // the parent destroyed the control
  }
  pState->bFlushing = false;
}

CCharDefaults CharDefaults(const CRichEditState* pState) {
  CCharDefaults defaults;
  if (const QTextEdit* pEdit = pState->pEdit) {
    const QFont font = pEdit->document()->defaultFont();
    defaults.szFamily = font.family();
    // pointSizeF() is -1 for a font sized in pixels; 10 stands in then.
    defaults.nPointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
  }
  defaults.crText = GetSysColor(COLOR_WINDOWTEXT);
  return defaults;
}

// Every connection has pSignals as its context, so replacing that object drops the earlier
// connections. They belong to the current document and capture pState raw, so they must not
// outlive it.
void ConnectSignals(CRichEditState* pState) {
  QTextEdit* pEdit = pState->pEdit;
  if (pEdit == nullptr) return;
  pState->pSignals = std::make_unique<QObject>();
  QObject* pContext = pState->pSignals.get();
  QTextDocument* pDocument = pEdit->document();
  QObject::connect(pDocument, &QTextDocument::contentsChange, pContext,
                   [pState](int nPosition, int, int nAdded) {
                     // Done before the bApplyingLinks test because link formatting can also change
                     // how lines wrap. Three characters typed at 10 then mark 10..13 dirty; a pure
                     // deletion there marks 10..10. The flush waits for contentsChanged, when the
                     // edit is complete.
                     MarkLinesStale(pState, nPosition);
                     if (pState->bApplyingLinks) return;
                     MarkDirty(pState, nPosition, nPosition + nAdded);
                     pState->bChangePending = true;
                   });
  QObject::connect(pDocument, &QTextDocument::contentsChanged, pContext, [pState]() {
    if (!pState->bApplyingLinks) FlushIfIdle(pState);
  });
  auto selectionMoved = [pState]() {
    pState->bSelectionPending = true;
    FlushIfIdle(pState);
  };
  QObject::connect(pEdit, &QTextEdit::cursorPositionChanged, pContext, selectionMoved);
  // The caret next to an object would have the user type in the object's format: the format
  // typed text takes is the text's own. (With a selection the format would be applied to the
  // selection instead; typing over one takes the format from what is left once it is gone.)
  QObject::connect(
      pEdit, &QTextEdit::currentCharFormatChanged, pContext,
      [pState](const QTextCharFormat& format) {
        QTextEdit* pEdit = pState->pEdit;
        if (pEdit == nullptr || !CarriesObject(format) || pEdit->textCursor().hasSelection())
          return;
        pEdit->setCurrentCharFormat(TextFormatOf(format));
      });
  QObject::connect(pEdit, &QTextEdit::selectionChanged, pContext, selectionMoved);
  QObject::connect(pEdit->verticalScrollBar(), &QScrollBar::valueChanged, pContext, [pState]() {
    pState->bScrollPending = true;
    FlushIfIdle(pState);
  });
  // The starting point for later comparisons: the selection and scroll position found here are not
  // reported as changes.
  const QTextCursor cursor = pEdit->textCursor();
  pState->lastSelection = {cursor.selectionStart(), cursor.selectionEnd()};
  pState->nLastScroll = pEdit->verticalScrollBar()->value();
}

// Returns the position of the character under a viewport point, or -1. A point on the right half
// of character 4 hits boundary 5 but lies left of it, so the answer is 4; on the left half the hit
// is boundary 4 itself.
int CharacterAt(const QTextEdit* pEdit, QPoint ptViewport) {
  if (pEdit == nullptr) return -1;
  QTextDocument* pDocument = pEdit->document();
  const QPointF ptDocument = QPointF(ptViewport) + QPointF(pEdit->horizontalScrollBar()->value(),
                                                           pEdit->verticalScrollBar()->value());
  const int nBoundary = pDocument->documentLayout()->hitTest(ptDocument, Qt::ExactHit);
  if (nBoundary < 0) return -1;
  const QTextBlock block = pDocument->findBlock(nBoundary);
  if (!block.isValid()) return -1;
  const int nInBlock = nBoundary - block.position();
  // The hit gives the nearest boundary: the character is the one before it when the point lies
  // left of that boundary, and a paragraph's end is no character to point at.
  const QTextLayout* pLayout = block.layout();
  const QTextLine line = pLayout != nullptr ? pLayout->lineForTextPosition(nInBlock) : QTextLine();
  // length() counts the paragraph end: in "abc" it is 4, so a hit at 3 gives the "c" at 2. In an
  // empty paragraph the hit is 0 and the result -1.
  bool bBefore = nInBlock >= block.length() - 1;
  if (line.isValid() && !bBefore) {
    const qreal nX = pLayout->position().x() + line.cursorToX(nInBlock);
    bBefore = ptDocument.x() < nX;
  }
  if (!bBefore) return nBoundary;
  return nInBlock > 0 ? nBoundary - 1 : -1;
}

// Needed before reading scroll ranges or line counts. A changed range can move the scroll bar's
// value and so reach the valueChanged handler.
void SyncLayout(const QTextEdit* pEdit) {
  if (pEdit == nullptr) return;
  QTextDocument* pDocument = pEdit->document();
  QAbstractTextDocumentLayout* pLayout = pDocument->documentLayout();
  pLayout->blockBoundingRect(pDocument->lastBlock());  // lays out whatever is still pending
  // The widget sizes its scroll range on this signal, which the layout may otherwise hold back.
  emit pLayout->documentSizeChanged(pLayout->documentSize());
}

// A paragraph without laid-out lines still counts as one.
int LinesOf(const QTextBlock& block) {
  const QTextLayout* pLayout = block.layout();
  return pLayout != nullptr && pLayout->lineCount() > 0 ? pLayout->lineCount() : 1;
}

// Keeps the earliest stale position; INT_MAX means the counts are current.
void MarkLinesStale(CRichEditState* pState, int nPosition) {
  pState->nLinesStaleFrom = std::min(pState->nLinesStaleFrom, std::max(0, nPosition));
}

// Stores each paragraph's wrapped line count in its block, from the first stale one to the end.
// The layout must be synced first, since LinesOf reads from it.
void UpdateLineCounts(CRichEditState* pState) {
  QTextEdit* pEdit = pState->pEdit;
  if (pEdit == nullptr) return;
  SyncLayout(pEdit);
  QTextDocument* pDocument = pEdit->document();
  // A new width or default font can rewrap every paragraph, so counting restarts at 0.
  if (pDocument->textWidth() != pState->nLinesWidth ||
      pDocument->defaultFont() != pState->linesFont) {
    pState->nLinesWidth = pDocument->textWidth();
    pState->linesFont = pDocument->defaultFont();
    pState->nLinesStaleFrom = 0;
  }
  if (pState->nLinesStaleFrom == INT_MAX) return;
  const int nFrom = std::min(pState->nLinesStaleFrom, pDocument->characterCount() - 1);
  for (QTextBlock block = pDocument->findBlock(nFrom); block.isValid(); block = block.next()) {
    const int nLines = LinesOf(block);
    if (block.lineCount() != nLines) block.setLineCount(nLines);
  }
  pState->nLinesStaleFrom = INT_MAX;
}

// The result's length is not a count of positions: "a", a paragraph end and "b" are three
// positions but four bytes, and objects vanish.
std::string ToControlText(const QString& szText) {
  QString szOut;
  szOut.reserve(szText.size());
  for (QChar ch : szText) {
    if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
      szOut += QStringLiteral("\r\n");
    } else if (ch != QChar::ObjectReplacementCharacter) {
      szOut += ch;
    }
  }
  return szOut.toUtf8().toStdString();
}

QString FromControlText(std::string_view szText) {
  QString szIn = QString::fromUtf8(szText.data(), static_cast<qsizetype>(szText.size()));
  // Must come before the lone "\r" replacement, or each "\r\n" would turn into two line ends.
  szIn.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  szIn.replace(QChar(u'\r'), QChar(u'\n'));
  // Object characters come only with their objects.
  szIn.remove(QChar::ObjectReplacementCharacter);
  return szIn;
}

}  // namespace richedit
