// A rich edit control on a real widget in a shown parent window that records what the control
// tells it, and streams to and from strings through the control's callbacks.
#pragma once

#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/gdi/SysColors.h"
#include "platform/ui/kernel/Wnd.h"
#include "tests/support/RecordingParent.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pvtest {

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

// The control's parent: records the control's WM_COMMAND codes and WM_NOTIFY records, with the
// records of EN_LINK and EN_SELCHANGE kept whole.
class CRichEditParent : public CRecordingParent {
 public:
  CRichEditParent() : CRecordingParent(320, 240) {
    KeepRecord<ENLINK>({EN_LINK});
    KeepRecord<SELCHANGE>({EN_SELCHANGE});
  }
  std::vector<ENLINK> Links() const { return Records<ENLINK>(EN_LINK); }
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

  CRichEditParent m_parent;
  CRichEditCtrl m_edit;
};

}  // namespace pvtest
