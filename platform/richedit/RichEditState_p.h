// The state of one rich edit control, for the control's own modules: its widget, its embedded
// objects, the options and masks the owner set, and the work its own operations put off until
// they end (link detection, notifications).
#pragma once

#include "platform/richedit/CharFormatMapping_p.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/richedit/RichEditObjects.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace richedit {
class CLinkHighlighter;
}

struct CRichEditState {
  explicit CRichEditState(CRichEditCtrl* pOwner) : pCtrl(pOwner), objects(pOwner) {}

  CRichEditCtrl* pCtrl;
  CRichEditObjects objects;
  QPointer<QTextEdit> pEdit;
  // The receiver of the widget's signals: deleting it ends every connection.
  std::unique_ptr<QObject> pSignals;
  richedit::CLinkHighlighter* pHighlighter = nullptr;  // a child of the document

  DWORD dwEventMask = ENM_NONE;
  DWORD dwOptions = ECO_AUTOVSCROLL;  // ECO_READONLY is read from the widget
  bool bAutoUrlDetect = false;
  bool bAcceptFiles = false;
  bool bSysBackground = true;
  bool bUndoOff = false;  // SetUndoLimit(0): no history, also while the control is writable
  COLORREF crBackground = 0;
  QTextCharFormat defaultFormat;  // the attributes SetDefaultCharFormat set

  // An operation of the control's own is running (nested ones count): notifications and link
  // detection wait for its end, so the parent hears of the finished state once.
  int nOperationDepth = 0;
  bool bChangePending = false;
  bool bScrollPending = false;
  bool bSelectionPending = false;
  bool bApplyingLinks = false;
  int nDirtyFrom = -1;  // the positions changed since link detection last ran
  int nDirtyTo = -1;
  CHARRANGE lastSelection{-1, -1};  // as EN_SELCHANGE reported it last
  int nLastScroll = 0;              // the view's position EN_VSCROLL reported last
  // The display-line counts the paragraphs carry (which the document sums into line numbers) are
  // right before this position; from it on the layout may have changed them. INT_MAX: all right.
  int nLinesStaleFrom = 0;
  qreal nLinesWidth = -1;  // the text width and default font the counts were taken at
  QFont linesFont;
  // An insertion into the control while it was hidden moved no view: nothing was laid out for
  // it. The view moves when the control shows, once, as the insertion would have moved it.
  enum class PendingView { None, Bottom, Caret };
  PendingView pendingView = PendingView::None;
  // Meanwhile the vertical scroll bar shows whatever its policy (Qt's, to be put back at the show):
  // text that fills the view is then laid out once, at the width beside the bar, instead of at
  // the whole width first and again when the bar appears.
  std::optional<Qt::ScrollBarPolicy> heldBarPolicy;
  bool bFlushing = false;  // pending work is being sent (what comes meanwhile joins it)
  // Expires with the state: a parent that destroys the control while it hears of a change ends
  // the sending at once.
  std::shared_ptr<int> pLife = std::make_shared<int>(0);
};

namespace richedit {

// Runs an operation of the control's own: the pending work is done when the outermost ends.
class COperationScope {
 public:
  explicit COperationScope(CRichEditState* pState);
  ~COperationScope();
  COperationScope(const COperationScope&) = delete;
  COperationScope& operator=(const COperationScope&) = delete;

 private:
  CRichEditState* m_pState;
};

// Text put in by the control's own operations moves the view as ECO_AUTOVSCROLL says: off, the
// view stays where it was; on, a view that was at the bottom stays at the bottom and the caret is
// scrolled into view.
// A hidden control is not laid out for this: the move waits until it shows (ApplyPendingView), so
// that text put into a control before it is first shown is laid out once, at the size it shows.
class CInsertionView {
 public:
  explicit CInsertionView(CRichEditState* pState);
  ~CInsertionView();
  CInsertionView(const CInsertionView&) = delete;
  CInsertionView& operator=(const CInsertionView&) = delete;

 private:
  CRichEditState* m_pState;
  int m_nValue = 0;
  bool m_bAtBottom = false;
  bool m_bHidden = false;
};

// The control shows: the view moves as the insertions made while it was hidden said.
void ApplyPendingView(CRichEditState* pState);

// Sends what the finished operation left pending (link detection first, since it changes the
// formats the parent may read).
void FlushPending(CRichEditState* pState);
// What character defaults the control reads formats against.
CCharDefaults CharDefaults(const CRichEditState* pState);
// Connects the widget's signals to the state (notifications, link detection).
void ConnectSignals(CRichEditState* pState);
// The character the point of the widget's viewport lies on, or -1.
int CharacterAt(const QTextEdit* pEdit, QPoint ptViewport);
// Lays the document out to its end and brings the scroll bars up to date with its size, so that
// a position read right after a change is the one the view will have.
void SyncLayout(const QTextEdit* pEdit);
// The lines of a paragraph as laid out (an empty one still shows one line).
int LinesOf(const QTextBlock& block);
// The layout from nPosition on may have changed (an object took a new size).
void MarkLinesStale(CRichEditState* pState, int nPosition);
// Lays the document out and brings the line counts its paragraphs carry up to date, counting
// again only the paragraphs changed since (all of them when the width or the font changed).
void UpdateLineCounts(CRichEditState* pState);

// Texts between the control and its callers: UTF-8 with "\r\n" at each paragraph end and no
// object characters; coming in, "\r\n", "\r" and "\n" each end a paragraph.
std::string ToControlText(const QString& szText);
QString FromControlText(std::string_view szText);

}  // namespace richedit
