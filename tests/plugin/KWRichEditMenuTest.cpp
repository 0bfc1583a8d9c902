// The editors' context menu (the host's menu 152): what is greyed in the display editor and with
// nothing selected, the two verb items that only a single file object gets, and the verbs they
// run on the object the menu was opened for.
#include "tests/plugin/KWRichEditFixture.h"

#include "kestrum/IFileObject.h"
#include "platform/com/ClassRegistry.h"
#include "platform/ui/dialogs/Menu.h"
#include "platform/ui/resources/Resources.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using pvtest::CreatePlainObject;

// The menu as it was shown: its commands in order (0 for a separator) with their state.
struct ShownMenu {
  bool bShown = false;
  std::vector<UINT> commands;
  std::map<UINT, bool> enabled;
  std::map<UINT, std::string> texts;
};

class KWRichEditMenuTest : public pvtest::KWRichEditTest {
 protected:
  void SetUp() override {
    KWRichEditTest::SetUp();
    m_pCallback = static_cast<IRichEditOleCallback*>(Edit().GetInterface(IID_IRichEditOleCallback));
    ASSERT_NE(m_pCallback, nullptr);
  }

  // Runs open() (which shows the menu) and reads the menu while it is up; then chooses nChoose,
  // or dismisses the menu when it is 0.
  ShownMenu ShowMenu(const std::function<void()>& open, UINT nChoose = 0) {
    ShownMenu shown;
    QTimer::singleShot(0, [&] {
      auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (pMenu == nullptr) return;
      shown.bShown = true;
      for (QAction* pAction : pMenu->actions()) {
        const UINT nID = pAction->isSeparator() ? 0 : MenuItemCommand(pAction);
        shown.commands.push_back(nID);
        shown.enabled[nID] = pAction->isEnabled();
        shown.texts[nID] = pAction->text().toStdString();
      }
      QAction* pChoice = nChoose != 0 ? MenuItemAction(pMenu, nChoose, MF_BYCOMMAND) : nullptr;
      if (pChoice != nullptr)
        QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pChoice).center());
      else
        pMenu->close();
    });
    open();
    return shown;
  }
  // The menu of the callback's request, as the control makes it.
  ShownMenu RequestMenu(WORD seltype, IOleObject* pObject, UINT nChoose = 0) {
    HRESULT hr = S_OK;
    HMENU hMenu = reinterpret_cast<HMENU>(1);
    ShownMenu shown = ShowMenu(
        [&] {
          CHARRANGE cr{0, 0};
          hr = m_pCallback->GetContextMenu(seltype, pObject, &cr, &hMenu);
        },
        nChoose);
    EXPECT_EQ(hr, E_NOTIMPL);  // the editor shows its menu itself and hands back none
    EXPECT_EQ(hMenu, nullptr);
    return shown;
  }
  ComPtr<IOleObject> NewFileObject() {
    ComPtr<IOleObject> pObject;
    EXPECT_EQ(CoCreateInstance(CLSID_FileObject, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                               pObject.PutVoid()),
              S_OK);
    return pObject;
  }
  static bool HasVerbItems(const ShownMenu& menu) {
    return std::count(menu.commands.begin(), menu.commands.end(),
                      CKWRichEdit::ID_OBJECT_PRIMARY_VERB) +
               std::count(menu.commands.begin(), menu.commands.end(),
                          CKWRichEdit::ID_OBJECT_SECONDARY_VERB) >
           0;
  }

  IRichEditOleCallback* m_pCallback = nullptr;
};

TEST_F(KWRichEditMenuTest, DisplayEditorWithNothingSelectedGreysEverything) {
  Edit().m_bReadOnlyMenu = true;
  m_host.SetText("received text", 3);

  const ShownMenu menu = RequestMenu(SEL_EMPTY, nullptr);

  ASSERT_TRUE(menu.bShown);
  const UINT greyed[] = {CKWRichEdit::ID_EDIT_CUT, CKWRichEdit::ID_EDIT_COPY,
                         CKWRichEdit::ID_EDIT_PASTE, CKWRichEdit::ID_OLE_INSERT_NEW};
  for (const UINT nID : greyed) {
    ASSERT_TRUE(menu.enabled.count(nID)) << nID;
    EXPECT_FALSE(menu.enabled.at(nID)) << nID;
  }
}

TEST_F(KWRichEditMenuTest, GreyingFollowsTheEditorAndTheSelection) {
  const struct {
    bool bReadOnlyMenu;
    WORD seltype;
    bool bCut, bCopy, bPaste, bInsert;
  } cases[] = {
      {false, SEL_EMPTY, false, false, true, true},
      {false, SEL_TEXT | SEL_MULTICHAR, true, true, true, true},
      {true, SEL_TEXT | SEL_MULTICHAR, false, true, false, false},
  };
  for (const auto& c : cases) {
    Edit().m_bReadOnlyMenu = c.bReadOnlyMenu;
    const ShownMenu menu = RequestMenu(c.seltype, nullptr);
    ASSERT_TRUE(menu.bShown);
    SCOPED_TRACE(std::to_string(c.bReadOnlyMenu) + " " + std::to_string(c.seltype));
    EXPECT_EQ(menu.enabled.at(CKWRichEdit::ID_EDIT_CUT), c.bCut);
    EXPECT_EQ(menu.enabled.at(CKWRichEdit::ID_EDIT_COPY), c.bCopy);
    EXPECT_EQ(menu.enabled.at(CKWRichEdit::ID_EDIT_PASTE), c.bPaste);
    EXPECT_EQ(menu.enabled.at(CKWRichEdit::ID_OLE_INSERT_NEW), c.bInsert);
    EXPECT_FALSE(HasVerbItems(menu));
  }
}

TEST_F(KWRichEditMenuTest, SingleFileObjectGetsTheTwoVerbItemsLast) {
  ComPtr<IOleObject> pFile = NewFileObject();
  const ShownMenu menu = RequestMenu(SEL_OBJECT, pFile.Get());

  ASSERT_GE(menu.commands.size(), 3u);
  const std::vector<UINT> tail(menu.commands.end() - 3, menu.commands.end());
  EXPECT_EQ(tail, (std::vector<UINT>{0, CKWRichEdit::ID_OBJECT_PRIMARY_VERB,
                                     CKWRichEdit::ID_OBJECT_SECONDARY_VERB}));
  std::string strPrimary;
  std::string strSecondary;
  ASSERT_TRUE(LoadStringResource(1927, &strPrimary));
  ASSERT_TRUE(LoadStringResource(1928, &strSecondary));
  EXPECT_EQ(menu.texts.at(CKWRichEdit::ID_OBJECT_PRIMARY_VERB), strPrimary);
  EXPECT_EQ(menu.texts.at(CKWRichEdit::ID_OBJECT_SECONDARY_VERB), strSecondary);
  EXPECT_TRUE(menu.enabled.at(CKWRichEdit::ID_OBJECT_PRIMARY_VERB));
}

TEST_F(KWRichEditMenuTest, OtherObjectsAndMixedSelectionsGetNoVerbItems) {
  int nPlainAlive = 0;
  ComPtr<IOleObject> pFile = NewFileObject();
  ComPtr<IOleObject> pPlain = ComPtr<IOleObject>::Adopt(CreatePlainObject(&nPlainAlive));
  const struct {
    const char* lpszWhat;
    WORD seltype;
    IOleObject* pObject;
  } cases[] = {
      {"another kind of object", SEL_OBJECT, pPlain.Get()},
      {"text with a file object", SEL_TEXT | SEL_OBJECT | SEL_MULTICHAR, pFile.Get()},
      {"two objects", SEL_OBJECT | SEL_MULTIOBJECT, pFile.Get()},
      {"an object selection without its object", SEL_OBJECT, nullptr},
  };
  for (const auto& c : cases) {
    const ShownMenu menu = RequestMenu(c.seltype, c.pObject);
    ASSERT_TRUE(menu.bShown) << c.lpszWhat;
    EXPECT_FALSE(HasVerbItems(menu)) << c.lpszWhat;
  }
  RequestMenu(SEL_EMPTY, nullptr);
  pPlain.Reset();
  EXPECT_EQ(nPlainAlive, 0);
}

// Choosing a verb runs it on the object the menu was for, once: the editor forgets the object
// and holds no reference to it afterwards.
TEST_F(KWRichEditMenuTest, VerbItemsRunTheirVerbOnceAndForgetTheObject) {
  const struct {
    UINT nCommand;
    const char* lpszCall;
  } cases[] = {{CKWRichEdit::ID_OBJECT_PRIMARY_VERB, "DoVerb(0)"},
               {CKWRichEdit::ID_OBJECT_SECONDARY_VERB, "DoVerb(1)"}};
  for (const auto& c : cases) {
    m_fileClass.ClearCalls();
    ComPtr<IOleObject> pFile = NewFileObject();
    RequestMenu(SEL_OBJECT, pFile.Get(), c.nCommand);
    EXPECT_EQ(m_fileClass.Calls(), std::vector<std::string>{c.lpszCall});

    Edit().SendMessage(WM_COMMAND, CKWRichEdit::ID_OBJECT_PRIMARY_VERB);
    Edit().SendMessage(WM_COMMAND, CKWRichEdit::ID_OBJECT_SECONDARY_VERB);
    EXPECT_EQ(m_fileClass.Calls().size(), 1u) << "the object was forgotten";
    pFile.Reset();
    EXPECT_EQ(m_fileClass.ObjectsAlive(), 0);
  }
}

// A menu dismissed without a choice keeps the object only until the next request.
TEST_F(KWRichEditMenuTest, NextRequestLetsTheEarlierObjectGo) {
  ComPtr<IOleObject> pFile = NewFileObject();
  RequestMenu(SEL_OBJECT, pFile.Get());
  pFile.Reset();
  RequestMenu(SEL_TEXT, nullptr);
  EXPECT_EQ(m_fileClass.ObjectsAlive(), 0);
  Edit().SendMessage(WM_COMMAND, CKWRichEdit::ID_OBJECT_PRIMARY_VERB);
  EXPECT_TRUE(m_fileClass.Calls().empty());
}

// The whole path: a right click on a file object the user selected in the input editor.
TEST_F(KWRichEditMenuTest, RightClickOnASelectedFileObjectOffersItsVerbs) {
  m_host.SetText("see ", -1);
  Edit().InsertFileObject("/tmp/notes.txt");
  ASSERT_EQ(m_host.ObjectPositions(), std::vector<int>{4});
  Edit().SetSel(4, 5);
  ASSERT_EQ(Edit().GetSelectionType(), SEL_OBJECT);

  const ShownMenu menu = ShowMenu(
      [&] {
        QWidget* pWidget = m_host.TextEdit()->viewport();
        const QPoint pt(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pt, pWidget->mapToGlobal(pt));
        QApplication::sendEvent(pWidget, &event);
      },
      CKWRichEdit::ID_OBJECT_PRIMARY_VERB);

  ASSERT_TRUE(menu.bShown);
  EXPECT_TRUE(HasVerbItems(menu));
  EXPECT_EQ(std::count(m_fileClass.Calls().begin(), m_fileClass.Calls().end(), "DoVerb(0)"), 1);
}

}  // namespace
