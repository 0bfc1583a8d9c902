#include "platform/ui/dialogs/DialogTemplate.h"

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/resources/ResourceSource.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/dialogs/FormLoader_p.h"
#include "platform/os/ModuleBeside.h"

#include <dlfcn.h>

#include <QBuffer>
#include <QByteArray>
#include <QComboBox>
#include <QLayout>

#include <map>
#include <QWidget>
#include <QXmlStreamReader>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using pvui::kWindowStyleProperty;

void SetError(std::string* pError, const std::string& text) {
  if (pError) *pError = text;
}

// The layer's own widgets for the controls that notify their parent (drop-downs, clicks, owner
// drawing); the other classes are Qt's.
std::map<QString, ControlWidgetFactory>& RegisteredControlWidgets() {
  static std::map<QString, ControlWidgetFactory> factories;
  return factories;
}

QWidget* CreateControlWidget(const QString& className, QWidget* pParent) {
  const auto& registered = RegisteredControlWidgets();
  if (auto it = registered.find(className); it != registered.end()) return it->second(pParent);
  if (className == QLatin1String("QComboBox")) return CComboBox::CreateControlWidget(pParent);
  if (className == QLatin1String("QTreeWidget")) return CListCtrl::CreateControlWidget(pParent);
  if (className == QLatin1String("QListWidget")) return CListBox::CreateControlWidget(pParent);
  if (className == QLatin1String("QLabel")) return CStatic::CreateControlWidget(pParent);
  if (className == QLatin1String("QLineEdit")) return CEdit::CreateControlWidget(pParent);
  return nullptr;
}

// The form loader module's entry, loaded the first time a dialog is made and kept for the life of
// the process; null when the module cannot be loaded, *pWhy then says why (the same each time).
pvui::PfnLoadForm FormLoader(std::string* pWhy) {
  static std::string why;
  static const pvui::PfnLoadForm pfnLoad = []() -> pvui::PfnLoadForm {
    std::string path, whyNot;
    void* hModule = pvos::OpenModuleBeside(reinterpret_cast<const void*>(&BuildDialogFromTemplate),
                                           pvui::kFormLoaderFileName, &path, &whyNot);
    void* pEntry = hModule ? ::dlsym(hModule, pvui::kFormLoaderEntry) : nullptr;
    if (pEntry == nullptr) {
      why = "the form loader " + (path.empty() ? std::string(pvui::kFormLoaderFileName) : path) +
            " cannot be used: " + (hModule ? std::string("no entry point") : whyNot);
      return nullptr;
    }
    return reinterpret_cast<pvui::PfnLoadForm>(pEntry);
  }();
  if (!pfnLoad) *pWhy = why;
  return pfnLoad;
}

// Reads the form once before Qt does: well-formed, and within the limits on widgets and on the
// nesting of widgets and of elements of any kind.
bool CheckFormShape(const QByteArray& bytes, std::string* pError) {
  QXmlStreamReader reader(bytes);
  int nWidgets = 0;
  int nDepth = 0;
  int nElementDepth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement &&
        ++nElementDepth > kMaxDialogTemplateElementDepth) {
      SetError(pError, "dialog template: elements nested deeper than " +
                           std::to_string(kMaxDialogTemplateElementDepth));
      return false;
    }
    if (token == QXmlStreamReader::EndElement) --nElementDepth;
    if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("widget")) {
      if (++nWidgets > kMaxDialogTemplateWidgets) {
        SetError(pError, "dialog template: more than " + std::to_string(kMaxDialogTemplateWidgets) +
                             " widgets");
        return false;
      }
      if (++nDepth > kMaxDialogTemplateDepth) {
        SetError(pError, "dialog template: widgets nested deeper than " +
                             std::to_string(kMaxDialogTemplateDepth));
        return false;
      }
    } else if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("widget")) {
      --nDepth;
    }
  }
  if (reader.hasError()) {
    SetError(pError, "dialog template: " + reader.errorString().toStdString() + " at line " +
                         std::to_string(reader.lineNumber()));
    return false;
  }
  return true;
}

}  // namespace

bool BuildDialogFromTemplate(const BYTE* pData, UINT nSize, QWidget* pDialog, std::string* pError) {
  if (!pDialog) {
    SetError(pError, "no dialog window to build into");
    return false;
  }
  if (!pData || nSize == 0) {
    SetError(pError, "the dialog template is empty");
    return false;
  }
  if (nSize > kMaxDialogTemplateBytes) {
    SetError(pError, "the dialog template is larger than " +
                         std::to_string(kMaxDialogTemplateBytes) + " bytes");
    return false;
  }

  QByteArray bytes(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize));
  if (!CheckFormShape(bytes, pError)) return false;
  std::string whyNoLoader;
  const pvui::PfnLoadForm pfnLoad = FormLoader(&whyNoLoader);
  if (!pfnLoad) {
    SetError(pError, "dialog template: " + whyNoLoader);
    return false;
  }
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QString unknownClass, reason;
  std::unique_ptr<QWidget> pForm(pfnLoad(&buffer, &CreateControlWidget, &unknownClass, &reason));
  // A class the loader could not make fails the template whether or not Qt still made a form.
  if (!unknownClass.isEmpty()) {
    SetError(pError, "dialog template: unknown widget class '" + unknownClass.toStdString() + "'");
    return false;
  }
  if (!pForm) {
    SetError(pError, "dialog template: " + (reason.isEmpty() ? "the dialog template is not a form"
                                                             : reason.toStdString()));
    return false;
  }

  // A layout would be lost with the form; let it place the children once at the form's size.
  if (QLayout* pLayout = pForm->layout()) {
    pLayout->setGeometry(QRect(QPoint(0, 0), pForm->size()));
    pLayout->activate();
  }

  std::vector<QWidget*> children;
  for (QObject* pChild : pForm->children()) {
    if (pChild->isWidgetType()) children.push_back(static_cast<QWidget*>(pChild));
  }
  if (QLayout* pLayout = pForm->layout()) delete pLayout;
  for (QWidget* pChild : children) {
    const QRect geometry = pChild->geometry();
    // setParent keeps a widget that the form hid hidden and lets the others show with the dialog.
    pChild->setParent(pDialog);
    pChild->setGeometry(geometry);
  }

  for (QComboBox* pBox : pDialog->findChildren<QComboBox*>()) CComboBox::AdoptControlWidget(pBox);
  if (pForm->testAttribute(Qt::WA_SetFont)) pDialog->setFont(pForm->font());
  // The form's own style bits are the window's (its frame and caption buttons).
  const QVariant style = pForm->property(kWindowStyleProperty);
  if (style.isValid()) pDialog->setProperty(kWindowStyleProperty, style.toUInt());
  pDialog->setWindowTitle(pForm->windowTitle());
  pDialog->resize(pForm->size());
  return true;
}

bool BuildDialogFromResource(UINT nIDTemplate, QWidget* pDialog, std::string* pError) {
  HRESMODULE hModule = AfxGetResourceHandle();
  if (!hModule) {
    SetError(pError, "no resource module is set");
    return false;
  }
  const BYTE* pData = nullptr;
  UINT nSize = 0;
  if (!hModule->FindResource(RT_DIALOG, nIDTemplate, &pData, &nSize)) {
    SetError(pError, "the resource module has no dialog template " + std::to_string(nIDTemplate));
    return false;
  }
  return BuildDialogFromTemplate(pData, nSize, pDialog, pError);
}

void RegisterControlWidgetClass(const char* szClassName, ControlWidgetFactory pFactory) {
  if (!szClassName || !*szClassName) return;
  const QString className = QString::fromUtf8(szClassName);
  if (pFactory)
    RegisteredControlWidgets()[className] = pFactory;
  else
    RegisteredControlWidgets().erase(className);
}

ControlWidgetFactory FindControlWidgetClass(const char* szClassName) {
  if (!szClassName) return nullptr;
  const auto& registered = RegisteredControlWidgets();
  const auto it = registered.find(QString::fromUtf8(szClassName));
  return it == registered.end() ? nullptr : it->second;
}
