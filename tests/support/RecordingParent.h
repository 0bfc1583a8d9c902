// A parent window for tests of controls: a plain widget whose window object records, in order,
// the commands (WM_COMMAND) and notifications (WM_NOTIFY) its children send it, and lets a test
// act on them as they come.
//
// After it is recorded, a command runs m_onCommand and then takes its usual way (the control's
// reflection, the window's map, its owner). A notification is answered by m_onNotify when a test
// set one; otherwise it too takes its usual way, so that a class derived from this one may still
// handle it in its message map.
#pragma once

#include "platform/ui/kernel/Wnd.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <type_traits>
#include <vector>

namespace pvtest {

// One command or notification as the parent got it.
struct ParentMessage {
  UINT nMessage;  // WM_COMMAND or WM_NOTIFY
  int nID;        // the child's control id: LOWORD(wParam), or idFrom
  UINT nCode;     // the notification code: HIWORD(wParam), or code
  HWND hwndFrom;  // the child: lParam, or hwndFrom
  // A notification's record as it came, as long as the parent was told to keep it for its code
  // (CRecordingParent::KeepRecord), else its header alone.
  std::vector<unsigned char> record;

  bool operator==(const ParentMessage&) const = default;

  // The record as the T it was kept as.
  template <class T>
  T Record() const {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (record.size() != sizeof(T)) {
      ADD_FAILURE() << "a record of " << record.size() << " bytes read as one of " << sizeof(T);
      return value;
    }
    std::memcpy(&value, record.data(), sizeof(T));
    return value;
  }
};

void PrintTo(const ParentMessage& message, std::ostream* os);

class CRecordingParent : public CWnd {
 public:
  static constexpr int kAnyControl = -1;

  explicit CRecordingParent(int cx = 400, int cy = 300);
  ~CRecordingParent() override;
  CRecordingParent(const CRecordingParent&) = delete;
  CRecordingParent& operator=(const CRecordingParent&) = delete;

  QWidget* Widget() { return &m_widget; }

  // Notifications of these codes carry a record of type T, kept whole with each.
  template <class T>
  void KeepRecord(std::initializer_list<UINT> codes) {
    static_assert(std::is_trivially_copyable_v<T>);
    for (UINT nCode : codes) m_recordSizes[nCode] = sizeof(T);
  }

  // The messages of one kind, from one control or any, in order.
  std::vector<ParentMessage> Received(UINT nMessage, int nID = kAnyControl) const;
  // Their notification codes.
  std::vector<UINT> Codes(UINT nMessage, int nID = kAnyControl) const;
  int Count(UINT nMessage, UINT nCode) const;
  // The records of the notifications of code nCode, as the T they were kept as.
  template <class T>
  std::vector<T> Records(UINT nCode) const {
    std::vector<T> records;
    for (const ParentMessage& m : m_received)
      if (m.nMessage == WM_NOTIFY && m.nCode == nCode) records.push_back(m.Record<T>());
    return records;
  }

  // Everything that came, in order.
  std::vector<ParentMessage> m_received;
  // Runs when a WM_COMMAND has been recorded (a handler filling a list, say).
  std::function<void(UINT nCode)> m_onCommand;
  // Answers a WM_NOTIFY once it has been recorded; it may write into the record.
  std::function<LRESULT(NMHDR*)> m_onNotify;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  QWidget m_widget;
  std::map<UINT, std::size_t> m_recordSizes;
};

}  // namespace pvtest
