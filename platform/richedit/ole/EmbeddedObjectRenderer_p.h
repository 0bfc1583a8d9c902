// Lays out and draws the embedded objects of one control's document: an object character takes
// its object's extent (HIMETRIC at 96 dpi) and the object draws itself into it through
// IViewObject in its aspect. Objects in the selection get the selection's look over them.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextEdit>
#include <QTextObjectInterface>

namespace richedit {

class CEmbeddedObjectRenderer : public QObject, public QTextObjectInterface {
 public:
  explicit CEmbeddedObjectRenderer(QTextEdit* pEdit) : m_pEdit(pEdit) {}

  QSizeF intrinsicSize(QTextDocument* pDocument, int nPosInDocument,
                       const QTextFormat& format) override;
  void drawObject(QPainter* pPainter, const QRectF& rect, QTextDocument* pDocument,
                  int nPosInDocument, const QTextFormat& format) override;

  // The layout finds the interface by its name (what Q_INTERFACES would declare); answered here
  // so that this small class needs no meta-object compiler.
  void* qt_metacast(const char* szClassName) override;

 private:
  QPointer<QTextEdit> m_pEdit;
};

}  // namespace richedit
