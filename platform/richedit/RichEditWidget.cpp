#include "platform/richedit/RichEditWidget_p.h"

#include "platform/richedit/RichEditState_p.h"
#include "platform/ui/controls/PictureScrollBar.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

// Null when the widget has no CRichEditCtrl, which each caller has to handle. The const_cast only
// serves the lookup's parameter type.
CRichEditState* StateOf(const QWidget* pWidget) {
  auto* pCtrl =
      dynamic_cast<CRichEditCtrl*>(CWnd::FromHandlePermanent(const_cast<QWidget*>(pWidget)));
  return pCtrl != nullptr ? pCtrl->State() : nullptr;
}

bool CarriesFiles(const QMimeData* pData) {
  return pData != nullptr &&
         (pData->hasUrls() || pData->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
}

}  // namespace

CRichEditWidget::CRichEditWidget(QWidget* pParent) : QTextEdit(pParent) {
  setAcceptRichText(true);
  // A display's bar is drawn with every window that opens: the same picture each time.
  setVerticalScrollBar(new pvui::PictureScrollBar(Qt::Vertical));
}

CRichEditObjects* CRichEditWidget::Objects() const {
  CRichEditState* pState = StateOf(this);
  return pState != nullptr ? &pState->objects : nullptr;
}

bool CRichEditWidget::MayTakeDrag(const QMimeData* pData) const {
  if (isReadOnly()) return false;
  const CRichEditState* pState = StateOf(this);
  // A drag without files passes; a file list is refused only when a control exists and has
  // bAcceptFiles off.
  return !CarriesFiles(pData) || pState == nullptr || pState->bAcceptFiles;
}

bool CRichEditWidget::canInsertFromMimeData(const QMimeData* pSource) const {
  const CRichEditObjects* pObjects = Objects();
  if (pObjects == nullptr) return QTextEdit::canInsertFromMimeData(pSource);
  return pObjects->CanImport(pSource, m_bDropping ? RECO_DROP : RECO_PASTE);
}

void CRichEditWidget::insertFromMimeData(const QMimeData* pSource) {
  CRichEditState* pState = StateOf(this);
  if (pState == nullptr) {
    QTextEdit::insertFromMimeData(pSource);
    return;
  }
  richedit::COperationScope scope(pState);
  // textCursor() returns a copy, so the position Import() leaves in it reaches the widget only
  // through setTextCursor().
  QTextCursor cursor = textCursor();
  if (pState->objects.Import(pSource, m_bDropping ? RECO_DROP : RECO_PASTE, cursor)) {
    setTextCursor(cursor);
    ensureCursorVisible();
  }
}

QMimeData* CRichEditWidget::createMimeDataFromSelection() const {
  const CRichEditObjects* pObjects = Objects();
  if (pObjects == nullptr) return QTextEdit::createMimeDataFromSelection();
  return pObjects->Export(textCursor());
}

void CRichEditWidget::dragEnterEvent(QDragEnterEvent* pEvent) {
  if (!MayTakeDrag(pEvent->mimeData())) {
    pEvent->ignore();
    return;
  }
  // QTextEdit calls canInsertFromMimeData() from inside this handler, so the flag must be up
  // before the call and down after it, or a later paste would be taken for a drop.
  m_bDropping = true;
  QTextEdit::dragEnterEvent(pEvent);
  m_bDropping = false;
}

void CRichEditWidget::dragMoveEvent(QDragMoveEvent* pEvent) {
  if (!MayTakeDrag(pEvent->mimeData())) {
    pEvent->ignore();
    return;
  }
  m_bDropping = true;
  QTextEdit::dragMoveEvent(pEvent);
  m_bDropping = false;
}

void CRichEditWidget::dropEvent(QDropEvent* pEvent) {
  if (!MayTakeDrag(pEvent->mimeData())) {
    pEvent->ignore();
    return;
  }
  m_bDropping = true;
  QTextEdit::dropEvent(pEvent);
  m_bDropping = false;
}

void CRichEditWidget::contextMenuEvent(QContextMenuEvent* pEvent) {
  CRichEditObjects* pObjects = Objects();
  if (pObjects == nullptr) {
    QTextEdit::contextMenuEvent(pEvent);
    return;
  }
  pObjects->ContextMenu(pEvent->globalPos());
  pEvent->accept();
}

void CRichEditWidget::showEvent(QShowEvent* pEvent) {
  QTextEdit::showEvent(pEvent);
  if (CRichEditState* pState = StateOf(this)) richedit::ApplyPendingView(pState);
}
