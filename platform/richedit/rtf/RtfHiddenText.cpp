#include "platform/richedit/rtf/RtfHiddenText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <cstring>

namespace rtf {

namespace {

constexpr char kHandledProperty[] = "rtfHiddenTextHandled";

// Lives as the document's child, so it goes with the document; the layout forgets it then.
class CHiddenTextHandler final : public QObject, public QTextObjectInterface {
 public:
  explicit CHiddenTextHandler(QTextDocument* pDocument) : QObject(pDocument) {
    // Only a layout that already exists is asked for: asking makes one, and a document nobody
    // shows should not be laid out.
    if (pDocument->findChild<QAbstractTextDocumentLayout*>(QString(), Qt::FindDirectChildrenOnly))
      Register(pDocument);
    // The first layout, made on demand, is announced as well as a replaced one.
    connect(pDocument, &QTextDocument::documentLayoutChanged, this,
            [this, pDocument] { Register(pDocument); });
  }

  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat&) override { return QSizeF(0, 0); }
  void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override {}

  // The layout finds the interface by its name (what Q_INTERFACES would declare); answered here
  // so that this small class needs no meta-object compiler.
  void* qt_metacast(const char* szClassName) override {
    if (szClassName &&
        std::strcmp(szClassName, qobject_interface_iid<QTextObjectInterface*>()) == 0)
      return static_cast<QTextObjectInterface*>(this);
    return QObject::qt_metacast(szClassName);
  }

 private:
  void Register(QTextDocument* pDocument) {
    if (QAbstractTextDocumentLayout* pLayout = pDocument->documentLayout())
      pLayout->registerHandler(kHiddenTextObjectType, this);
  }
};

}  // namespace

void ShowHiddenTextAsNothing(QTextDocument* pDocument) {
  if (!pDocument || pDocument->property(kHandledProperty).toBool()) return;
  pDocument->setProperty(kHandledProperty, true);
  new CHiddenTextHandler(pDocument);
}

}  // namespace rtf
