// The rich edit control's widget: a QTextEdit whose paste, drop, copy, drag and context-menu
// paths go through the control's embedded objects, so that the owner's callback is asked and
// objects travel with the data.
#pragma once

#include <QTextEdit>

class CRichEditObjects;

class CRichEditWidget : public QTextEdit {
 public:
  explicit CRichEditWidget(QWidget* pParent);

 protected:
  bool canInsertFromMimeData(const QMimeData* pSource) const override;
  void insertFromMimeData(const QMimeData* pSource) override;
  QMimeData* createMimeDataFromSelection() const override;
  void dragEnterEvent(QDragEnterEvent* pEvent) override;
  void dragMoveEvent(QDragMoveEvent* pEvent) override;
  void dropEvent(QDropEvent* pEvent) override;
  void contextMenuEvent(QContextMenuEvent* pEvent) override;
  // Qt has laid the text out at the size the control shows: the view moves now as the insertions
  // made while it was hidden would have moved it.
  void showEvent(QShowEvent* pEvent) override;

 private:
  // The objects of the control this widget is the window of; null before it has one.
  CRichEditObjects* Objects() const;
  // Whether a drag may be taken here at all (a file list only when the control accepts files).
  bool MayTakeDrag(const QMimeData* pData) const;

  bool m_bDropping = false;  // a drop is being inserted: RECO_DROP instead of RECO_PASTE
};
