// Between the window layer and its form loader module (FormLoader.cpp, libpvuiforms.so), which
// holds the one use of Qt's form reader (Qt UiTools). The module is loaded the first time a
// dialog is made from a template: Qt UiTools brings Qt OpenGL and Qt OpenGL Widgets with it, and
// a start that shows no dialog need not map them.
#pragma once

class QIODevice;
class QString;
class QWidget;

#define PVUI_FORMS_API extern "C" __attribute__((visibility("default")))

namespace pvui {
// Looked for in the folder of the window layer's library, where the build and an install put it.
inline constexpr const char kFormLoaderFileName[] = "libpvuiforms.so";
inline constexpr const char kFormLoaderEntry[] = "PvUiLoadForm";
// Makes the widget of a class the layer supplies itself; null for a class it leaves to Qt.
using PfnControlWidget = QWidget* (*)(const QString& className, QWidget* pParent);
using PfnLoadForm = QWidget* (*)(QIODevice* pDevice, PfnControlWidget pfnControl,
                                 QString* pUnknownClass, QString* pError);
}  // namespace pvui

// Reads the form on pDevice into a new widget without a parent, which the caller owns; widgets of
// the layer's classes come from pfnControl. *pUnknownClass is the first class neither could make
// (empty when none); the result is null when no form was made, *pError then says Qt's reason
// (which may be empty). No Designer plug-in is loaded and no text is translated.
PVUI_FORMS_API QWidget* PvUiLoadForm(QIODevice* pDevice, pvui::PfnControlWidget pfnControl,
                                     QString* pUnknownClass, QString* pError);
