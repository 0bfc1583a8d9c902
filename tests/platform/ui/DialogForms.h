// Dialog templates for tests: small Qt Designer forms written inline, and a resource module that
// serves them by number (installed as the layer's module while a test runs).
#pragma once

#include "platform/ui/resources/ResourceModule.h"
#include "platform/ui/resources/ResourceSource.h"

#include <map>
#include <string>

namespace uitest {

// One control of a form: class, control id (0: none), geometry and extra <property> elements.
inline std::string UiControl(const std::string& className, int nID, int x, int y, int cx, int cy,
                             const std::string& extraProperties = std::string()) {
  static int nName = 0;
  std::string xml = "<widget class=\"" + className + "\" name=\"w" + std::to_string(++nName) +
                    "\"><property name=\"geometry\"><rect><x>" + std::to_string(x) + "</x><y>" +
                    std::to_string(y) + "</y><width>" + std::to_string(cx) + "</width><height>" +
                    std::to_string(cy) + "</height></rect></property>";
  if (nID != 0)
    xml += "<property name=\"controlId\" stdset=\"0\"><number>" + std::to_string(nID) +
           "</number></property>";
  return xml + extraProperties + "</widget>";
}

inline std::string UiText(const std::string& text) {
  return "<property name=\"text\"><string>" + text + "</string></property>";
}

// A whole form: the client area's size and caption, and its controls.
inline std::string UiForm(const std::string& caption, int cx, int cy, const std::string& controls) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><class>Dlg</class>"
         "<widget class=\"QWidget\" name=\"Dlg\"><property name=\"geometry\"><rect><x>0</x>"
         "<y>0</y><width>" +
         std::to_string(cx) + "</width><height>" + std::to_string(cy) +
         "</height></rect></property><property name=\"windowTitle\"><string>" + caption +
         "</string></property>" + controls + "</widget></ui>";
}

// A resource module holding dialog templates only; set as the layer's module for its lifetime.
class FormModule : public HostResourceModule {
 public:
  FormModule() : m_hPrevious(AfxGetResourceHandle()) { AfxSetResourceHandle(this); }
  FormModule(const FormModule&) = delete;
  FormModule& operator=(const FormModule&) = delete;
  ~FormModule() { AfxSetResourceHandle(m_hPrevious); }

  void Add(UINT nID, std::string form) { m_forms[nID] = std::move(form); }

  bool FindResource(UINT type, UINT id, const BYTE** data, UINT* size) override {
    auto it = m_forms.find(id);
    if (type != RT_DIALOG || it == m_forms.end()) {
      *data = nullptr;
      *size = 0;
      return false;
    }
    *data = reinterpret_cast<const BYTE*>(it->second.data());
    *size = static_cast<UINT>(it->second.size());
    return true;
  }
  const char* FindString(UINT) override { return nullptr; }
  bool GetCursorHotSpot(UINT, POINT*) override { return false; }

 private:
  HRESMODULE m_hPrevious;
  std::map<UINT, std::string> m_forms;
};

}  // namespace uitest
