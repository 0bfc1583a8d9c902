// The form loader module: Qt's form reader for the dialog templates (see FormLoader_p.h).
#include "platform/ui/dialogs/FormLoader_p.h"

#include <QIODevice>
#include <QString>
#include <QUiLoader>
#include <QWidget>

namespace {

// A loader that reports the classes it could not make: QUiLoader itself only warns and leaves
// such a widget out, which would give a dialog without a control the code expects.
class TemplateLoader : public QUiLoader {
 public:
  explicit TemplateLoader(pvui::PfnControlWidget pfnControl) : m_pfnControl(pfnControl) {
    // Templates are data: no Designer plug-in is ever loaded on their behalf.
    clearPluginPaths();
    setTranslationEnabled(false);
    setLanguageChangeEnabled(false);
  }

  QWidget* createWidget(const QString& className, QWidget* pParent, const QString& name) override {
    QWidget* pWidget = m_pfnControl ? m_pfnControl(className, pParent) : nullptr;
    if (pWidget)
      pWidget->setObjectName(name);
    else
      pWidget = QUiLoader::createWidget(className, pParent, name);
    if (!pWidget && m_unknownClass.isEmpty()) m_unknownClass = className;
    return pWidget;
  }

  pvui::PfnControlWidget m_pfnControl;
  QString m_unknownClass;
};

}  // namespace

PVUI_FORMS_API QWidget* PvUiLoadForm(QIODevice* pDevice, pvui::PfnControlWidget pfnControl,
                                     QString* pUnknownClass, QString* pError) {
  TemplateLoader loader(pfnControl);
  QWidget* pForm = loader.load(pDevice, nullptr);
  if (pUnknownClass) *pUnknownClass = loader.m_unknownClass;
  if (!pForm && pError) *pError = loader.errorString();
  return pForm;
}
