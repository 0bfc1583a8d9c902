// Cut, copy and paste through the clipboard, the edit messages, dropped files and the object
// interface the control hands out.
#include "tests/platform/richedit/FakeOleObjects.h"
#include "tests/platform/richedit/RichEditFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace pvtest {
namespace {

class RichEditClipboardTest : public RichEditFixture {
 protected:
  void SetUp() override {
    RichEditFixture::SetUp();
    ASSERT_TRUE(m_other.Create(WS_VISIBLE, CRect(0, 0, 100, 100), &m_parent, kEditId + 1));
    QApplication::clipboard()->clear();
  }
  // Whether the widget takes a drag of the data.
  bool TakesDrag(QMimeData* pData) {
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit()->viewport(), &event);
    return event.isAccepted();
  }
  CRichEditCtrl m_other;
};

TEST_F(RichEditClipboardTest, CopiedTextPastesWithItsFormat) {
  StreamIn("{\\rtf1 plain \\b bold\\b0  end}", SF_RTF);
  m_edit.SetSel(6, 10);
  m_edit.SendMessage(WM_COPY);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "bold");
  EXPECT_TRUE(m_other.CanPaste());
  m_other.SendMessage(WM_PASTE);
  EXPECT_EQ(m_other.GetPlainText(), "bold");
  m_other.SetSel(0, 4);
  CHARFORMAT cf{};
  cf.cbSize = sizeof(cf);
  m_other.GetSelectionCharFormat(cf);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  long nStart = 0, nEnd = 0;
  m_other.SetSel(4, 4);
  m_other.Paste();
  m_other.GetSel(nStart, nEnd);
  EXPECT_EQ(nStart, 8);  // the caret after what was pasted
  EXPECT_EQ(m_other.GetPlainText(), "boldbold");
}

TEST_F(RichEditClipboardTest, CopiedParagraphsPasteWithTheirEndsEvenAtTheEnd) {
  m_edit.ReplaceSel("one\r\ntwo");
  m_edit.SetSel(0, 4);  // "one" and its paragraph end
  m_edit.Copy();
  m_other.ReplaceSel("x");
  m_other.Paste();
  m_other.Paste();
  EXPECT_EQ(m_other.GetPlainText(), "xone\r\none\r\n");
}

TEST_F(RichEditClipboardTest, CutTakesTheSelectionAwayExceptWhenReadOnly) {
  m_edit.ReplaceSel("keep cut keep");
  m_edit.SetSel(4, 8);
  m_edit.SendMessage(WM_CUT);
  EXPECT_EQ(m_edit.GetPlainText(), "keep keep");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), " cut");

  m_edit.SetReadOnly(TRUE);
  m_edit.SetSel(0, 4);
  m_edit.Cut();
  EXPECT_EQ(m_edit.GetPlainText(), "keep keep");
  EXPECT_FALSE(m_edit.CanPaste());
  m_edit.SetSel(0, 0);
  m_edit.SendMessage(WM_PASTE);
  EXPECT_EQ(m_edit.GetPlainText(), "keep keep");
  // Copying out of a read-only display still works.
  m_edit.SetSel(5, 9);
  m_edit.Copy();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "keep");
}

TEST_F(RichEditClipboardTest, FilesAreDroppedOnlyWhereTheyAreAccepted) {
  auto files = [] {
    auto* pData = new QMimeData;
    pData->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    return pData;
  };
  std::unique_ptr<QMimeData> pFiles(files());
  EXPECT_FALSE(TakesDrag(pFiles.get()));
  std::unique_ptr<QMimeData> pText(new QMimeData);
  pText->setText(QStringLiteral("words"));
  EXPECT_TRUE(TakesDrag(pText.get()));
  m_edit.SetReadOnly(TRUE);
  EXPECT_FALSE(TakesDrag(pText.get()));
  m_edit.SetReadOnly(FALSE);
  m_edit.DragAcceptFiles(TRUE);
  EXPECT_TRUE(TakesDrag(pText.get()));

  // An owner that takes file lists: the drag is taken only where the control accepts files.
  pvtest::CFakeCallback callback;
  ASSERT_TRUE(m_edit.SetOLECallback(&callback));
  EXPECT_TRUE(TakesDrag(pFiles.get()));
  m_edit.DragAcceptFiles(FALSE);
  EXPECT_FALSE(TakesDrag(pFiles.get()));
  EXPECT_TRUE(TakesDrag(pText.get()));
  m_edit.SetOLECallback(nullptr);
  EXPECT_EQ(0u, callback.Extra());
}

TEST_F(RichEditClipboardTest, TheObjectInterfaceIsACountedReference) {
  IRichEditOle* pOle = nullptr;
  ASSERT_TRUE(m_edit.SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&pOle)));
  ASSERT_NE(pOle, nullptr);
  IRichEditOle* pSecond = m_edit.GetIRichEditOle();
  EXPECT_EQ(pSecond, pOle);
  pSecond->Release();
  pOle->Release();
  EXPECT_FALSE(m_edit.SendMessage(EM_GETOLEINTERFACE, 0, 0));
  // A control without a window has none to give.
  CRichEditCtrl unbound;
  EXPECT_EQ(unbound.GetIRichEditOle(), nullptr);
}

}  // namespace
}  // namespace pvtest
