// Data coming into the input editor through the control: dropped and pasted file lists become
// file objects through the editor's callback; text is the control's own to import; a drag that
// only hovers is accepted.
#include "tests/plugin/KWRichEditFixture.h"

#include <QClipboard>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using pvtest::LoadedPaths;

class KWRichEditDataTest : public pvtest::KWRichEditTest {
 protected:
  void SetUp() override {
    KWRichEditTest::SetUp();
    ASSERT_TRUE(m_dir.isValid());
    Edit().DragAcceptFiles(TRUE);
    // The caret stands between the letters, so the place of an insertion shows: pasting "hello"
    // gives "ahellob".
    m_host.SetText("ab", 1);
  }

  std::string MakeFile(const char* lpszName) {
    const std::string strPath = m_dir.filePath(lpszName).toStdString();
    std::ofstream(strPath) << "data";
    return strPath;
  }
  static std::unique_ptr<QMimeData> Files(const std::vector<std::string>& paths) {
    auto pData = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& strPath : paths)
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(strPath)));
    pData->setUrls(urls);
    return pData;
  }
  static std::unique_ptr<QMimeData> Text(const char* lpszText) {
    auto pData = std::make_unique<QMimeData>();
    pData->setText(QString::fromUtf8(lpszText));
    return pData;
  }
  // Drags the data onto the editor's top left corner and drops it there.
  void Drop(const QMimeData* pData) {
    // A QTextEdit is a scroll area and receives its drag events through the viewport, not through
    // the outer widget.
    QWidget* pViewport = m_host.TextEdit()->viewport();
    // Enter, move and drop follow the order of a real drag. The data stays the caller's and must
    // outlive all three.
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &enter);
    QDragMoveEvent move(QPoint(4, 4), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &move);
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &drop);
    QApplication::processEvents();
  }
  void Paste(std::unique_ptr<QMimeData> pData) {
    // The clipboard takes ownership of the mime data, hence release() here where Drop borrows a
    // pointer.
    QGuiApplication::clipboard()->setMimeData(pData.release());
    Edit().SendMessage(WM_COMMAND, CKWRichEdit::ID_EDIT_PASTE);
    QApplication::processEvents();
  }
  std::vector<std::string> ObjectPaths() { return LoadedPaths(m_host.Ole().Get()); }

  // Deletes the folder and its files when the fixture is destroyed.
  QTemporaryDir m_dir;
};

TEST_F(KWRichEditDataTest, DroppedFilesBecomeFileObjectsInOrderAndNothingElse) {
  const std::vector<std::string> files = {MakeFile("one.txt"), MakeFile("two.txt"),
                                          MakeFile("three.txt")};
  // The temporary mime data lives until the end of this statement, so it outlasts the whole drop.
  Drop(Files(files).get());

  EXPECT_EQ(ObjectPaths(), files);
  EXPECT_EQ(m_host.PlainText(), "ab");
  const std::vector<int> positions = m_host.ObjectPositions();
  // Must stop the test on failure, since the next lines index up to 2.
  ASSERT_EQ(positions.size(), 3u);
  // An object takes one character position, so three objects in a row lie at p, p + 1 and p + 2.
  EXPECT_EQ(positions[1], positions[0] + 1);
  EXPECT_EQ(positions[2], positions[0] + 2);
}

TEST_F(KWRichEditDataTest, PastedFilesBecomeFileObjectsAndPastedTextIsText) {
  const std::string strFile = MakeFile("pasted.txt");
  Paste(Files({strFile}));
  EXPECT_EQ(ObjectPaths(), std::vector<std::string>{strFile});
  EXPECT_EQ(m_host.PlainText(), "ab");

  // Clears away the object of the first paste, so that the count of 0 below speaks for the text
  // alone.
  m_host.SetText("ab", 1);
  Paste(Text("hello"));
  EXPECT_EQ(m_host.PlainText(), "ahellob");
  EXPECT_EQ(m_host.ObjectCount(), 0);
}

TEST_F(KWRichEditDataTest, DroppedTextIsImportedByTheControl) {
  Drop(Text("dropped").get());
  // The drop point decides where the text lands, so only its presence is checked.
  EXPECT_NE(m_host.PlainText().find("dropped"), std::string::npos);
  EXPECT_EQ(m_host.ObjectCount(), 0);
  EXPECT_EQ(m_fileClass.ObjectsMade(), 0);
}

TEST_F(KWRichEditDataTest, HoveringWithFilesIsAcceptedAndInsertsNothing) {
  std::unique_ptr<QMimeData> pData = Files({MakeFile("hover.txt")});
  QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_host.TextEdit()->viewport(), &enter);
  QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_host.TextEdit()->viewport(), &move);

  // Acceptance is read from the move event, which is what tells the drag source that a drop here
  // is possible. No drop is sent, so no object may be made.
  EXPECT_TRUE(move.isAccepted());
  EXPECT_EQ(m_fileClass.ObjectsMade(), 0);
  EXPECT_EQ(m_host.PlainText(), "ab");
}

}  // namespace
