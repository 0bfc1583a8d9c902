// A rich edit control on a real widget in a shown parent window that records what the control
// tells it, and streams to and from strings through the control's callbacks.
#pragma once

#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/gdi/SysColors.h"
#include "platform/ui/kernel/Wnd.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace retest {

inline constexpr UINT kEditId = 1003;

// RTF of a small picture, as a \pict group of PNG bytes.
inline std::string PictureRtf() {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return "{\\pict\\pngblip\\picw8\\pich8 " + png.toHex().toStdString() + "}";
}

struct Received {
  UINT nMessage;  // WM_COMMAND or WM_NOTIFY
  UINT nCode;
  ENLINK link;    // EN_LINK as sent
  SELCHANGE sel;  // EN_SELCHANGE as sent
};

// The control's parent: records WM_COMMAND codes and WM_NOTIFY records of the control.
class CRecordingParent : public CWnd {
 public:
  CRecordingParent() {
    m_widget.resize(320, 240);
    SubclassWindow(&m_widget);
  }
  ~CRecordingParent() override { UnsubclassWindow(); }

  QWidget* Widget() { return &m_widget; }

  std::vector<UINT> Codes(UINT nMessage) const {
    std::vector<UINT> codes;
    for (const Received& r : m_received)
      if (r.nMessage == nMessage) codes.push_back(r.nCode);
    return codes;
  }
  long Count(UINT nMessage, UINT nCode) const {
    return std::count_if(m_received.begin(), m_received.end(), [&](const Received& r) {
      return r.nMessage == nMessage && r.nCode == nCode;
    });
  }
  std::vector<ENLINK> Links() const {
    std::vector<ENLINK> links;
    for (const Received& r : m_received)
      if (r.nMessage == WM_NOTIFY && r.nCode == EN_LINK) links.push_back(r.link);
    return links;
  }

  std::vector<Received> m_received;
  // The answer to a WM_NOTIFY (EN_LINK: non-zero takes the mouse message).
  std::function<LRESULT(const NMHDR*)> m_answer;
  // Runs after a WM_COMMAND is recorded.
  std::function<void(UINT nCode)> m_onCommand;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == kEditId) {
      m_received.push_back({message, HIWORD(wParam), {}, {}});
      if (m_onCommand) m_onCommand(HIWORD(wParam));
      return 0;
    }
    if (message == WM_NOTIFY && lParam != 0) {
      const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
      Received r{message, pHeader->code, {}, {}};
      if (pHeader->code == EN_LINK) r.link = *reinterpret_cast<const ENLINK*>(lParam);
      if (pHeader->code == EN_SELCHANGE) r.sel = *reinterpret_cast<const SELCHANGE*>(lParam);
      m_received.push_back(r);
      return m_answer ? m_answer(pHeader) : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  QWidget m_widget;
};

// A stream's source or sink: bytes in chunks of at most nChunk; after nStopAfter calls the
// callback answers dwStopAnswer.
struct CStreamBuffer {
  std::string data;
  std::size_t nRead = 0;
  LONG nChunk = 4096;
  int nCalls = 0;
  int nStopAfter = -1;
  DWORD dwStopAnswer = 0;

  static DWORD In(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
    auto* p = reinterpret_cast<CStreamBuffer*>(dwCookie);
    if (p->nStopAfter >= 0 && p->nCalls >= p->nStopAfter) return p->dwStopAnswer;
    ++p->nCalls;
    const std::size_t n = std::min<std::size_t>(
        {static_cast<std::size_t>(std::min(cb, p->nChunk)), p->data.size() - p->nRead});
    std::memcpy(pbBuff, p->data.data() + p->nRead, n);
    p->nRead += n;
    *pcb = static_cast<LONG>(n);
    return 0;
  }
  static DWORD Out(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
    auto* p = reinterpret_cast<CStreamBuffer*>(dwCookie);
    if (p->nStopAfter >= 0 && p->nCalls >= p->nStopAfter) return p->dwStopAnswer;
    ++p->nCalls;
    p->data.append(reinterpret_cast<const char*>(pbBuff), static_cast<std::size_t>(cb));
    *pcb = cb;
    return 0;
  }
};

class RichEditFixture : public testing::Test {
 protected:
  void SetUp() override {
    m_parent.Widget()->show();
    ASSERT_TRUE(m_edit.Create(WS_VISIBLE, CRect(0, 0, 320, 240), &m_parent, kEditId));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_parent.Widget()));
  }

  QTextEdit* Edit() { return m_edit.GetTextEdit(); }

  long StreamIn(const std::string& bytes, int nFormat, LONG nChunk = 4096,
                CRichEditCtrl* pCtrl = nullptr) {
    CStreamBuffer source;
    source.data = bytes;
    source.nChunk = nChunk;
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&source), 0, &CStreamBuffer::In};
    return (pCtrl ? pCtrl : &m_edit)->StreamIn(nFormat, es);
  }
  std::string StreamOut(int nFormat, CRichEditCtrl* pCtrl = nullptr) {
    CStreamBuffer sink;
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&sink), 0, &CStreamBuffer::Out};
    (pCtrl ? pCtrl : &m_edit)->StreamOut(nFormat, es);
    return sink.data;
  }
  CHARFORMAT CharFormatOf(long nStart, long nEnd) {
    m_edit.SetSel(nStart, nEnd);
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    m_edit.GetSelectionCharFormat(cf);
    return cf;
  }

  CRecordingParent m_parent;
  CRichEditCtrl m_edit;
};

}  // namespace retest
