#include "tests/support/RecordingParent.h"

#include <algorithm>
#include <ostream>

namespace pvtest {

void PrintTo(const ParentMessage& message, std::ostream* os) {
  *os << (message.nMessage == WM_COMMAND  ? "WM_COMMAND"
          : message.nMessage == WM_NOTIFY ? "WM_NOTIFY"
                                          : "message")
      << "{id " << message.nID << ", code " << message.nCode << ", from " << message.hwndFrom
      << ", " << message.record.size() << " record bytes}";
}

CRecordingParent::CRecordingParent(int cx, int cy) {
  m_widget.resize(cx, cy);
  SubclassWindow(&m_widget);
}

CRecordingParent::~CRecordingParent() {
  UnsubclassWindow();
}

std::vector<ParentMessage> CRecordingParent::Received(UINT nMessage, int nID) const {
  std::vector<ParentMessage> found;
  for (const ParentMessage& m : m_received)
    if (m.nMessage == nMessage && (nID == kAnyControl || m.nID == nID)) found.push_back(m);
  return found;
}

std::vector<UINT> CRecordingParent::Codes(UINT nMessage, int nID) const {
  std::vector<UINT> codes;
  for (const ParentMessage& m : Received(nMessage, nID)) codes.push_back(m.nCode);
  return codes;
}

int CRecordingParent::Count(UINT nMessage, UINT nCode) const {
  return static_cast<int>(std::count_if(m_received.begin(), m_received.end(), [&](const auto& m) {
    return m.nMessage == nMessage && m.nCode == nCode;
  }));
}

LRESULT CRecordingParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    m_received.push_back(
        {message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam), {}});
    if (m_onCommand) m_onCommand(HIWORD(wParam));
  } else if (message == WM_NOTIFY && lParam != 0) {
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    const auto kept = m_recordSizes.find(pHeader->code);
    const std::size_t nSize = kept == m_recordSizes.end() ? sizeof(NMHDR) : kept->second;
    const auto* pBytes = reinterpret_cast<const unsigned char*>(pHeader);
    m_received.push_back({message, static_cast<int>(pHeader->idFrom), pHeader->code,
                          pHeader->hwndFrom, std::vector<unsigned char>(pBytes, pBytes + nSize)});
    if (m_onNotify) return m_onNotify(pHeader);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace pvtest
