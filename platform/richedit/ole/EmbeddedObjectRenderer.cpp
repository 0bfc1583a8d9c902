#include "platform/richedit/ole/EmbeddedObjectRenderer_p.h"

#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/ui/gdi/DC.h"

#include <QPainter>
#include <QPalette>

#include <cmath>
#include <cstring>

namespace richedit {

QSizeF CEmbeddedObjectRenderer::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
  const EmbeddedObjectPtr pObject = EmbeddedObjectOf(format);
  if (!pObject) return QSizeF(1, 1);
  return QSizeF(pObject->PixelSize());
}

void CEmbeddedObjectRenderer::drawObject(QPainter* pPainter, const QRectF& rect, QTextDocument*,
                                         int nPosInDocument, const QTextFormat& format) {
  const EmbeddedObjectPtr pObject = EmbeddedObjectOf(format);
  const QRect bounds = rect.toAlignedRect();
  ComPtr<IViewObject> pView;
  if (pObject) pView = ComPtr<IViewObject>::Query(pObject->Object(), IID_IViewObject);
  bool bDrawn = false;
  if (pView) {
    pPainter->save();
    CDC dc(pPainter);
    const RECT rc{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
    bDrawn = SUCCEEDED(pView->Draw(pObject->Aspect(), -1, dc.GetSafeHdc(), &rc));
    pPainter->restore();
  }
  if (!bDrawn) {
    // An object that cannot draw itself (or is gone) still shows where it is.
    pPainter->save();
    pPainter->setPen(Qt::gray);
    pPainter->setBrush(Qt::NoBrush);
    pPainter->drawRect(bounds.adjusted(0, 0, -1, -1));
    pPainter->restore();
  }
  if (m_pEdit) {
    const QTextCursor cursor = m_pEdit->textCursor();
    if (cursor.hasSelection() && nPosInDocument >= cursor.selectionStart() &&
        nPosInDocument < cursor.selectionEnd()) {
      QColor highlight = m_pEdit->palette().color(QPalette::Highlight);
      highlight.setAlpha(110);
      pPainter->fillRect(bounds, highlight);
    }
  }
}

void* CEmbeddedObjectRenderer::qt_metacast(const char* szClassName) {
  if (szClassName && std::strcmp(szClassName, qobject_interface_iid<QTextObjectInterface*>()) == 0)
    return static_cast<QTextObjectInterface*>(this);
  return QObject::qt_metacast(szClassName);
}

}  // namespace richedit
