// What the files of message translation give each other. The widget translator
// (MessageTranslation.cpp) hands key presses to KeyTranslation.cpp and mouse input to
// MouseTranslation.cpp; the application-wide filter (ApplicationFilter.cpp) hands every key event
// to the key's journey in KeyTranslation.cpp first.
#pragma once

#include "platform/ui/kernel/Wnd_p.h"

class QKeyEvent;
class QMouseEvent;

namespace pvui {

// A key press at a widget with a window object, as its messages; true when the event must not
// go on to Qt.
bool TranslateKey(CWnd* pWnd, QWidget* pTarget, QKeyEvent* pEvent);
// Mouse input at a widget with a window object, or at the viewport pSource of its scrolling
// widget pTarget, as its messages; true when the event must not go on to Qt.
bool TranslateMouse(CWnd* pWnd, QWidget* pTarget, QWidget* pSource, QMouseEvent* pEvent);
// A key's shortcut question, press or release at any widget, before the widget sees it: the
// window chain's pre-translation and the layer's delivery of the press. True when the event must
// not go on in Qt from here.
bool FilterKey(QWidget* pWidget, QKeyEvent* pKey);

}  // namespace pvui
