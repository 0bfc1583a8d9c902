// Putting objects into a rich edit control: file objects at the selection, objects made from
// files at the end, the insert-object dialog; what each hands the control, where the caret ends
// up, and that a failed insertion changes nothing and keeps nothing alive.
#include "embedding/ObjectInsertion.h"

#include "embedding/DropFilter.h"

#include "kestrum/IFileObject.h"
#include "platform/richedit/ole/DataObject.h"
#include "platform/richedit/ole/LinkObject.h"
#include "platform/richedit/ole/PictureObject.h"
#include "platform/ui/kernel/Services.h"
#include "tests/embedding/EditorHost.h"
#include "tests/embedding/FakeFileObject.h"
#include "tests/support/RecordingUiServices.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using pvtest::CFakeFileObjectClass;
using pvtest::CRecordingUiServices;
using pvtest::LoadedPathOf;

using Host = pvtest::CEditorHost<CRichEditCtrl>;

class ObjectInsertionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_fileClass.Registered());
    ASSERT_TRUE(m_dir.isValid());
    m_services.NameWindow(m_host.Edit().GetSafeHwnd(), "edit");
  }

  std::string MakeFile(const char* lpszName, const char* lpszContent = "data") {
    const std::string strPath = m_dir.filePath(lpszName).toStdString();
    std::ofstream(strPath) << lpszContent;
    return strPath;
  }
  std::string MakePicture(const char* lpszName, const char* lpszFormat) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    const QString szPath = m_dir.filePath(lpszName);
    EXPECT_TRUE(image.save(szPath, lpszFormat));
    return szPath.toStdString();
  }

  CRecordingUiServices m_services;
  CUiServicesScope m_scope{&m_services};
  CFakeFileObjectClass m_fileClass;
  QTemporaryDir m_dir;
  Host m_host;
};

TEST_F(ObjectInsertionTest, FileObjectIsAnIconAtTheSelectionHoldingThePath) {
  m_host.SetText("abcdef", 3);
  const std::string strPath = MakeFile("report.txt");

  EXPECT_EQ(InsertFileObject(m_host.Edit(), strPath.c_str()), 0);

  EXPECT_EQ(m_host.ObjectPositions(), std::vector<int>{3});
  EXPECT_EQ(m_host.PlainText(), "abcdef");
  REOBJECT reo;
  ASSERT_TRUE(m_host.ObjectRecord(0, &reo));
  ComPtr<IOleObject> pObject = m_host.ObjectAt(0);
  EXPECT_EQ(reo.clsid, CLSID_FileObject);
  EXPECT_EQ(reo.dvaspect, DVASPECT_ICON);
  EXPECT_EQ(reo.dwFlags, REO_RESIZABLE | REO_BELOWBASELINE);
  EXPECT_EQ(reo.dwUser, 0u);
  EXPECT_EQ(LoadedPathOf(pObject.Get()), strPath);
  // Loaded before it is told it is embedded.
  const std::vector<std::string>& calls = m_fileClass.Calls();
  const auto itLoad = std::find(calls.begin(), calls.end(), "LoadFile(" + strPath + ")");
  const auto itContained = std::find(calls.begin(), calls.end(), "SetContainedObject(1)");
  ASSERT_NE(itLoad, calls.end());
  ASSERT_NE(itContained, calls.end());
  EXPECT_LT(itLoad, itContained);
}

// The object takes the place of the (empty) selection and the caret stays with it, just after
// it, where the next object of a drop goes; it is not sent to the end of the text.
TEST_F(ObjectInsertionTest, FileObjectLeavesTheCaretWithIt) {
  m_host.SetText("line one\nline two\nline three", 5);

  InsertFileObject(m_host.Edit(), MakeFile("a.txt").c_str());

  ASSERT_EQ(m_host.ObjectPositions(), std::vector<int>{5});
  const CHARRANGE cr = m_host.Selection();
  EXPECT_EQ(cr.cpMin, 6);
  EXPECT_EQ(cr.cpMax, 6);
}

// A file object goes in where the caret is without scrolling to it: the user reading further
// down while a file is attached near the top, one by one or as a drop, keeps his view. A view
// that shows the end keeps showing it where the control follows the text (the object makes the
// text taller), and stays put where it does not.
TEST_F(ObjectInsertionTest, FileObjectLeavesTheViewWhereItIs) {
  const struct {
    const char* lpszHow;
    void (*insert)(CRichEditCtrl& ctrl, const std::string& strPath);
  } insertions[] = {
      {"one file", [](CRichEditCtrl& ctrl,
                      const std::string& strPath) { InsertFileObject(ctrl, strPath.c_str()); }},
      {"a dropped file list",
       [](CRichEditCtrl& ctrl, const std::string& strPath) {
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(QString::fromStdString(strPath))});
         ComPtr<IDataObject> pData = richedit::CreateMimeDataObject(&data);
         CLIPFORMAT cf = 0;
         EXPECT_EQ(QueryAcceptData(ctrl, pData.Get(), &cf, RECO_DROP, TRUE, nullptr), S_FALSE);
       }},
  };
  enum class View { Unchanged, AtTheEnd };
  const struct {
    const char* lpszView;
    bool bFollow;    // ECO_AUTOVSCROLL
    bool bAtBottom;  // else in the middle
    View expected;
  } views[] = {
      {"at the bottom, not following", false, true, View::Unchanged},
      {"at the bottom, following", true, true, View::AtTheEnd},
      {"in the middle, following", true, false, View::Unchanged},
  };
  std::string strLines;
  for (int i = 0; i < 300; ++i) strLines += "line " + std::to_string(i) + "\n";
  const std::string strPath = MakeFile("a.txt");
  QScrollBar* pBar = m_host.TextEdit()->verticalScrollBar();
  for (const auto& view : views) {
    for (const auto& insertion : insertions) {
      SCOPED_TRACE(std::string(insertion.lpszHow) + ", view " + view.lpszView);
      m_host.Edit().SetOptions(view.bFollow ? ECOOP_OR : ECOOP_AND,
                               view.bFollow ? ECO_AUTOVSCROLL : ~ECO_AUTOVSCROLL);
      m_host.SetText(strLines.c_str(), 5);
      QApplication::processEvents();
      ASSERT_GT(pBar->maximum(), 0);
      pBar->setValue(view.bAtBottom ? pBar->maximum() : pBar->maximum() / 2);
      const int nBefore = pBar->value();

      insertion.insert(m_host.Edit(), strPath);
      QApplication::processEvents();

      ASSERT_EQ(m_host.ObjectPositions(), std::vector<int>{5});
      EXPECT_EQ(pBar->value(), view.expected == View::Unchanged ? nBefore : pBar->maximum());
    }
  }
}

// Without IFileObject the object gets the path through its load verb, in the message record.
TEST_F(ObjectInsertionTest, ObjectWithoutFileInterfaceLoadsThroughItsVerb) {
  m_fileClass.Settings().bFileInterface = false;
  const std::string strPath = MakeFile("b.txt");
  InsertFileObject(m_host.Edit(), strPath.c_str());
  EXPECT_EQ(m_fileClass.Loads(), std::vector<std::string>{"DoVerb(1000, " + strPath + ")"});
  EXPECT_EQ(m_host.ObjectCount(), 1);
}

struct FailureCase {
  const char* lpszWhat;
  CFakeFileObjectClass::Options options;
};

TEST_F(ObjectInsertionTest, FailedFileObjectInsertsNothingAndKeepsNothing) {
  const FailureCase cases[] = {
      {"creation refused", {.bCreate = false}},
      {"no object interface", {.bOleObject = false}},
      {"no class id", {.bClassId = false}},
  };
  const std::string strPath = MakeFile("c.txt");
  for (const FailureCase& c : cases) {
    m_host.SetText("text", 2);
    m_fileClass.Settings() = c.options;
    EXPECT_EQ(InsertFileObject(m_host.Edit(), strPath.c_str()), 0) << c.lpszWhat;
    EXPECT_EQ(m_host.ObjectCount(), 0) << c.lpszWhat;
    EXPECT_EQ(m_host.PlainText(), "text") << c.lpszWhat;
    EXPECT_EQ(m_fileClass.ObjectsAlive(), 0) << c.lpszWhat;
  }
  m_fileClass.Settings() = {};
  EXPECT_EQ(InsertFileObject(m_host.Edit(), nullptr), 0);
  EXPECT_EQ(m_host.ObjectCount(), 0);
}

// A picture file becomes a picture of the text, after everything, with the caret after it.
TEST_F(ObjectInsertionTest, PictureFileGoesAtTheEndAsAPicture) {
  const struct {
    const char* lpszName;
    const char* lpszFormat;
  } cases[] = {{"shot.png", "PNG"}, {"shot.bmp", "BMP"}};
  for (const auto& c : cases) {
    m_host.SetText("first line\nsecond", 2);
    const std::string strPath = MakePicture(c.lpszName, c.lpszFormat);

    EXPECT_EQ(InsertFromFile(m_host.Edit(), strPath.c_str()), 1) << c.lpszName;

    const long nLength = m_host.Edit().GetTextLength();
    EXPECT_EQ(m_host.ObjectPositions(), std::vector<int>{static_cast<int>(nLength - 1)});
    QTextCursor cursor(m_host.TextEdit()->document());
    cursor.setPosition(static_cast<int>(nLength));
    EXPECT_TRUE(cursor.charFormat().isImageFormat()) << c.lpszName;
    REOBJECT reo;
    ASSERT_TRUE(m_host.ObjectRecord(0, &reo));
    EXPECT_EQ(reo.clsid, richedit::CLSID_PictureObject);
    const CHARRANGE cr = m_host.Selection();
    EXPECT_EQ(cr.cpMin, nLength) << c.lpszName;
    EXPECT_EQ(cr.cpMax, nLength) << c.lpszName;
  }
}

TEST_F(ObjectInsertionTest, FileThatCannotBeReadInsertsNothing) {
  m_host.SetText("abc", 1);
  const std::string strMissing = m_dir.filePath("gone.png").toStdString();
  EXPECT_EQ(InsertFromFile(m_host.Edit(), strMissing.c_str()), 0);
  EXPECT_EQ(InsertFromFile(m_host.Edit(), ""), 0);
  EXPECT_EQ(InsertFromFile(m_host.Edit(), nullptr), 0);
  EXPECT_EQ(m_host.ObjectCount(), 0);
  EXPECT_EQ(m_host.PlainText(), "abc");
  EXPECT_EQ(m_host.Selection().cpMin, 1);  // nothing moved either
}

// ---- the insert-object dialog

TEST_F(ObjectInsertionTest, CancelledDialogInsertsNothing) {
  m_host.SetText("abc", 1);
  EXPECT_EQ(InsertObjectFromDialog(m_host.Edit()), 0);
  ASSERT_EQ(m_services.InsertObjectRequests().size(), 1u);
  EXPECT_EQ(m_services.InsertObjectRequests()[0].choice, InsertObjectRecord::Choice::CreateNew);
  EXPECT_EQ(m_services.Calls(), std::vector<std::string>{"InsertObject(edit)"});
  EXPECT_EQ(m_host.ObjectCount(), 0);
  EXPECT_EQ(m_host.Selection().cpMin, 1);
}

// Every choice of the dialog goes at the end, in the aspect the user ticked, with the caret after
// it; only a new object is asked to show itself.
TEST_F(ObjectInsertionTest, DialogChoicesGoAtTheEndInTheirAspect) {
  using Choice = InsertObjectRecord::Choice;
  const std::string strPicture = MakePicture("p.png", "PNG");
  const struct {
    const char* lpszWhat;
    Choice choice;
    bool bLink;
    bool bIcon;
    CLSID clsid;
    DWORD dwAspect;
  } cases[] = {
      {"new, as an icon", Choice::CreateNew, false, true, CLSID_FileObject, DVASPECT_ICON},
      {"new", Choice::CreateNew, false, false, CLSID_FileObject, DVASPECT_CONTENT},
      {"from a file", Choice::CreateFromFile, false, false, richedit::CLSID_PictureObject,
       DVASPECT_CONTENT},
      {"from a file, as an icon", Choice::CreateFromFile, false, true,
       richedit::CLSID_PictureObject, DVASPECT_ICON},
      {"a link", Choice::CreateFromFile, true, true, richedit::CLSID_LinkObject, DVASPECT_ICON},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lpszWhat);
    m_host.SetText("abc", 1);
    m_fileClass.ClearCalls();
    InsertObjectRecord answer;
    answer.choice = c.choice;
    answer.clsid = CLSID_FileObject;
    answer.szFile = strPicture;
    answer.bLink = c.bLink;
    answer.bDisplayAsIcon = c.bIcon;
    m_services.QueueInsertObjectAnswer(answer);

    EXPECT_EQ(InsertObjectFromDialog(m_host.Edit()), 1);

    EXPECT_EQ(m_host.ObjectPositions(), std::vector<int>{3});
    REOBJECT reo;
    ASSERT_TRUE(m_host.ObjectRecord(0, &reo));
    EXPECT_EQ(reo.clsid, c.clsid);
    EXPECT_EQ(reo.dvaspect, c.dwAspect);
    // A picture shown as its content becomes a picture of the text, which keeps no flags of its
    // own; everything else is an object character.
    const bool bPicture =
        c.clsid == richedit::CLSID_PictureObject && c.dwAspect == DVASPECT_CONTENT;
    QTextCursor after(m_host.TextEdit()->document());
    after.setPosition(4);
    EXPECT_EQ(after.charFormat().isImageFormat(), bPicture);
    if (!bPicture) {
      EXPECT_EQ(reo.dwFlags, REO_RESIZABLE | REO_BELOWBASELINE);
    }
    EXPECT_EQ(m_host.Selection().cpMin, 4);
    const std::vector<std::string>& calls = m_fileClass.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DoVerb(-1)"),
              c.choice == Choice::CreateNew ? 1 : 0);
  }
}

TEST_F(ObjectInsertionTest, DialogChoiceThatCannotBeMadeInsertsNothing) {
  m_fileClass.Settings().bCreate = false;
  InsertObjectRecord newObject;
  newObject.clsid = CLSID_FileObject;
  m_services.QueueInsertObjectAnswer(newObject);
  InsertObjectRecord missingFile;
  missingFile.choice = InsertObjectRecord::Choice::CreateFromFile;
  missingFile.szFile = m_dir.filePath("nothing-here.png").toStdString();
  m_services.QueueInsertObjectAnswer(missingFile);

  m_host.SetText("abc", 1);
  EXPECT_EQ(InsertObjectFromDialog(m_host.Edit()), 0);
  EXPECT_EQ(InsertObjectFromDialog(m_host.Edit()), 0);
  EXPECT_EQ(m_host.ObjectCount(), 0);
  EXPECT_EQ(m_fileClass.ObjectsAlive(), 0);
}

}  // namespace
