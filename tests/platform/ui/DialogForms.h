// Dialog templates for tests: small Qt Designer forms written inline, for a test's resource module
// (tests/support/FakeResourceModule.h) to serve by number.
#pragma once

#include <string>

namespace pvtest {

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

}  // namespace pvtest
