// A parent window for control tests: a plain widget whose window object records the
// notifications its controls send (WM_COMMAND codes, WM_NOTIFY records) in order.
#pragma once

#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/kernel/Wnd.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace uitest {

struct Notification {
  UINT nMessage;  // WM_COMMAND or WM_NOTIFY
  int nID;
  UINT nCode;
  NMITEMACTIVATE item;  // WM_NOTIFY from a list view: the record as it was sent
};

class ControlParent : public CWnd {
 public:
  ControlParent() {
    m_widget.resize(400, 300);
    SubclassWindow(&m_widget);
  }
  ~ControlParent() override { UnsubclassWindow(); }

  QWidget* Widget() { return &m_widget; }

  // Codes of WM_COMMAND notifications from control nID, in order.
  std::vector<UINT> CommandCodes(int nID) const {
    std::vector<UINT> codes;
    for (const Notification& n : m_received) {
      if (n.nMessage == WM_COMMAND && n.nID == nID) codes.push_back(n.nCode);
    }
    return codes;
  }

  std::vector<Notification> m_received;
  // Runs when a WM_COMMAND arrives, after it is recorded (a handler filling a list, say).
  std::function<void(UINT nCode)> m_onCommand;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      m_received.push_back({message, LOWORD(wParam), HIWORD(wParam), {}});
      if (m_onCommand) m_onCommand(HIWORD(wParam));
      return 0;
    }
    if (message == WM_NOTIFY && lParam) {
      const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
      Notification n{message, static_cast<int>(pHeader->idFrom), pHeader->code, {}};
      if (n.nCode == NM_CLICK || n.nCode == NM_DBLCLK || n.nCode == NM_RCLICK)
        n.item = *reinterpret_cast<const NMITEMACTIVATE*>(lParam);
      m_received.push_back(n);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  QWidget m_widget;
};

}  // namespace uitest
