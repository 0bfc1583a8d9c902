// The member dialog as a person meets it: the filter, ticking with Space and the count, OK only
// with someone chosen, the keyboard's way through it, an edit, and long names.
#include "host/dialogs/MemberDialog.h"
#include "host/modules/MemberPicker.h"
#include "kestrum/Records.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<CDirectoryUser> kContacts = {
    {10001, "张伟", "研发部", 1, kStateOnline}, {10002, "王芳", "市场部", 2, kStateAway},
    {10003, "李娜", "", 3, kStateOnline},       {10006, "Alice", "QA", 6, kStateOnline},
    {10007, "Bob", "ops", 7, kStateAway},       {10010, "Émile", "Paris", 10, kStateOnline},
    {10011, "赵磊 Leo", "", 11, kStateOffline}, {20345, "Carol", "张家口", 8, kStateOffline},
};

// The numbers of the rows the list shows, top to bottom.
std::vector<int32_t> ShownRows(const CMemberList& list) {
  std::vector<int32_t> shown;
  for (int i = 0; i < list.topLevelItemCount(); ++i)
    if (!list.topLevelItem(i)->isHidden())
      shown.push_back(CMemberList::UinOf(list.topLevelItem(i)));
  return shown;
}

// Types text as a person does: ASCII key by key, anything else as an input method commits it.
void Type(QWidget* pWidget, const QString& text) {
  bool bAscii = true;
  for (QChar c : text) bAscii = bAscii && c.unicode() < 0x80;
  if (bAscii) return QTest::keyClicks(pWidget, text);
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(pWidget, &commit);
}

// A shown, active dialog, as a person gets it.
class MemberDialogTest : public testing::Test {
 protected:
  void Open(CMemberDialog::Mode mode, const CMemberChoice& current,
            const std::vector<CDirectoryUser>& candidates = kContacts) {
    m_pDialog = std::make_unique<CMemberDialog>(nullptr, mode, QStringLiteral("新建讨论"),
                                                candidates, current, nullptr);
    m_pDialog->show();
    QApplication::setActiveWindow(m_pDialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pDialog.get()));
  }
  void Key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
  QWidget* Focus() const { return QApplication::focusWidget(); }

  std::unique_ptr<CMemberDialog> m_pDialog;
};

TEST_F(MemberDialogTest, TheFilterShowsWhoseNameSecondTextOrNumberHoldsIt) {
  struct Case {
    const char* szTyped;
    std::vector<int32_t> shown;
  } cases[] = {
      {"", {10001, 10002, 10003, 10006, 10007, 10010, 10011, 20345}},
      {"alice", {10006}},
      {"BOB", {10007}},
      {"émi", {10010}},        // a Latin letter beyond ASCII, typed in the other case
      {"LEO", {10011}},        // the Latin part of a mixed name
      {"张", {10001, 20345}},  // a Chinese name and a Chinese second text
      {"磊", {10011}},
      {"市场", {10002}},
      {"1000", {10001, 10002, 10003, 10006, 10007}},
      {"0345", {20345}},
      {"  qa ", {10006}},
      {"nobody", {}},
  };
  Open(CMemberDialog::Mode::kNew, {});
  for (const Case& c : cases) {
    m_pDialog->FilterBox()->clear();
    Type(m_pDialog->FilterBox(), QString::fromUtf8(c.szTyped));
    EXPECT_EQ(m_pDialog->FilterBox()->text(), QString::fromUtf8(c.szTyped));
    EXPECT_EQ(ShownRows(*m_pDialog->List()), c.shown) << c.szTyped;
    // The current row is the first that shows, where Down from the filter leads.
    QTreeWidgetItem* pCurrent = m_pDialog->List()->currentItem();
    if (c.shown.empty())
      EXPECT_TRUE(!pCurrent || pCurrent->isHidden()) << c.szTyped;
    else
      EXPECT_EQ(CMemberList::UinOf(pCurrent), c.shown.front()) << c.szTyped;
  }
}

TEST_F(MemberDialogTest, SpaceTicksTheCurrentRowAndTheCountAndOkFollow) {
  Open(CMemberDialog::Mode::kNew, {});
  EXPECT_EQ(m_pDialog->CountLabel()->text(), QStringLiteral("已选 0 人"));
  EXPECT_FALSE(m_pDialog->OkButton()->isEnabled());
  Key(Qt::Key_Down);  // into the list, on its first row
  ASSERT_EQ(Focus(), m_pDialog->List());
  Key(Qt::Key_Space);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Space);
  EXPECT_EQ(m_pDialog->List()->Chosen(), (std::vector<int32_t>{10001, 10003}));
  EXPECT_EQ(m_pDialog->CountLabel()->text(), QStringLiteral("已选 2 人"));
  EXPECT_TRUE(m_pDialog->OkButton()->isEnabled());
  // A row the filter hides stays chosen and counted.
  m_pDialog->FilterBox()->setText(QStringLiteral("Alice"));
  EXPECT_EQ(m_pDialog->CountLabel()->text(), QStringLiteral("已选 2 人"));
  m_pDialog->FilterBox()->clear();
  m_pDialog->List()->setFocus();
  m_pDialog->List()->setCurrentItem(m_pDialog->List()->topLevelItem(0));
  Key(Qt::Key_Space);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Space);
  EXPECT_EQ(m_pDialog->CountLabel()->text(), QStringLiteral("已选 0 人"));
  EXPECT_FALSE(m_pDialog->OkButton()->isEnabled());
}

TEST_F(MemberDialogTest, EnterIsOkOnlyWithSomeoneChosenAndEscapeCancels) {
  struct Case {
    bool bChoose;
    Qt::Key key;
    bool bClosed;
    int nResult;
  } cases[] = {
      {false, Qt::Key_Return, false, 0},
      {true, Qt::Key_Return, true, QDialog::Accepted},
      {true, Qt::Key_Enter, true, QDialog::Accepted},
      {true, Qt::Key_Escape, true, QDialog::Rejected},
      {false, Qt::Key_Escape, true, QDialog::Rejected},
  };
  for (const Case& c : cases) {
    Open(CMemberDialog::Mode::kNew, {});
    if (c.bChoose) m_pDialog->List()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // From each of the places a person types in.
    for (QWidget* pFrom :
         {static_cast<QWidget*>(m_pDialog->FilterBox()), static_cast<QWidget*>(m_pDialog->List()),
          static_cast<QWidget*>(m_pDialog->TitleBox())}) {
      if (!m_pDialog->isVisible()) m_pDialog->show();
      m_pDialog->setResult(0);
      pFrom->setFocus();
      QTest::keyClick(pFrom, c.key);
      EXPECT_EQ(!m_pDialog->isVisible(), c.bClosed) << pFrom->objectName().toStdString();
      EXPECT_EQ(m_pDialog->result(), c.nResult) << pFrom->objectName().toStdString();
    }
  }
}

TEST_F(MemberDialogTest, TheKeyboardGoesFilterListTitleOkCancel) {
  Open(CMemberDialog::Mode::kNew, {});
  EXPECT_EQ(Focus(), m_pDialog->FilterBox());
  const std::vector<QWidget*> order = {m_pDialog->List(), m_pDialog->TitleBox(),
                                       m_pDialog->OkButton(), m_pDialog->CancelButton(),
                                       m_pDialog->FilterBox()};
  m_pDialog->List()->topLevelItem(0)->setCheckState(0, Qt::Checked);  // OK takes the focus
  for (QWidget* pNext : order) {
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), pNext) << pNext->objectName().toStdString();
  }
  // Down from the filter goes to the first row it shows, Up from that row back.
  QTest::keyClicks(m_pDialog->FilterBox(), QStringLiteral("o"));
  Key(Qt::Key_Down);
  ASSERT_EQ(Focus(), m_pDialog->List());
  EXPECT_EQ(CMemberList::UinOf(m_pDialog->List()->currentItem()), 10007);  // Bob
  Key(Qt::Key_Down);
  EXPECT_EQ(CMemberList::UinOf(m_pDialog->List()->currentItem()), 10011);  // 赵磊 Leo
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);
  EXPECT_EQ(Focus(), m_pDialog->FilterBox());
  // With nothing shown, Down stays in the filter.
  QTest::keyClicks(m_pDialog->FilterBox(), QStringLiteral("zzz"));
  Key(Qt::Key_Down);
  EXPECT_EQ(Focus(), m_pDialog->FilterBox());
}

TEST_F(MemberDialogTest, AnEditShowsTheMembersAndReturnsTheChangedSetAndTitle) {
  // 30001 is a member the candidates do not hold: it cannot be shown, and it is not lost.
  Open(CMemberDialog::Mode::kEdit, {"项目讨论", {10006, 10002, 30001}});
  CMemberList& list = *m_pDialog->List();
  EXPECT_EQ(m_pDialog->TitleBox()->text(), QStringLiteral("项目讨论"));
  EXPECT_EQ(CMemberList::UinOf(list.topLevelItem(0)), 10002);  // the members first
  EXPECT_EQ(CMemberList::UinOf(list.topLevelItem(1)), 10006);
  EXPECT_EQ(list.Chosen(), (std::vector<int32_t>{10002, 10006}));
  EXPECT_EQ(m_pDialog->CountLabel()->text(), QStringLiteral("已选 2 人"));
  EXPECT_TRUE(m_pDialog->OkButton()->isEnabled());

  Key(Qt::Key_Down);
  Key(Qt::Key_Space);  // 王芳 leaves
  QTest::keyClicks(m_pDialog->FilterBox(), QStringLiteral("bob"));
  Key(Qt::Key_Down);
  Key(Qt::Key_Space);  // Bob joins
  m_pDialog->TitleBox()->setFocus();
  m_pDialog->TitleBox()->selectAll();
  Type(m_pDialog->TitleBox(), QStringLiteral(" 周末 "));
  Key(Qt::Key_Return);
  EXPECT_EQ(m_pDialog->result(), QDialog::Accepted);
  const CMemberChoice choice = m_pDialog->Choice();
  EXPECT_EQ(choice.title, "周末");
  EXPECT_EQ(choice.members, (std::vector<int32_t>{10006, 10007, 30001}));
}

TEST_F(MemberDialogTest, ALongNameFitsUpToALimitAndIsElidedWithATooltipBeyondIt) {
  struct Case {
    const char* szName;
    bool bFits;
  } cases[] = {
      {"欧阳娜娜娜娜娜娜", true},
      {"Maximilian Alexander", true},
      {"上官婉儿上官婉儿上官婉儿上官婉儿上官婉儿上官婉儿上官婉儿上官婉儿上官婉儿上官婉儿", false},
      {"Bartholomew Maximilian Alexander von Hohenzollern-Sigmaringen the Third of Nowhere", false},
  };
  for (const Case& c : cases) {
    std::vector<CDirectoryUser> candidates = kContacts;
    candidates.push_back({40001, c.szName, "", 0, kStateOnline});
    Open(CMemberDialog::Mode::kNew, {}, candidates);
    CMemberList& list = *m_pDialog->List();
    QTreeWidgetItem* pLong = list.topLevelItem(list.topLevelItemCount() - 1);
    const int nShown = list.visualItemRect(pLong).width();
    const int nLimit = CMemberList::kMaxWidthEm * list.fontMetrics().height();
    EXPECT_LE(nShown, nLimit + list.verticalScrollBar()->width()) << c.szName;
    EXPECT_EQ(list.WidestRow() <= nShown, c.bFits)
        << c.szName << ": " << list.WidestRow() << " wide, " << nShown << " shown";
    EXPECT_TRUE(pLong->toolTip(0).startsWith(QString::fromUtf8(c.szName))) << c.szName;
    // A long name does not make the dialog's smallest size any larger.
    if (!c.bFits) {
      EXPECT_LT(m_pDialog->minimumSizeHint().width(), nLimit) << c.szName;
    }
  }
}

// The picker puts the dialog over the owner it is given and answers with what was chosen.
TEST(MemberPickerTest, TheDialogIsTheOwnersAndItsChoiceComesBack) {
  QWidget owner;
  owner.show();
  int nNotAWidget = 0;
  struct Case {
    HWND hOwner;
    QWidget* pExpectedParent;
    bool bAccept;
  } cases[] = {{&owner, &owner, true}, {&nNotAWidget, nullptr, false}, {nullptr, nullptr, true}};
  for (const Case& c : cases) {
    QWidget* pParent = reinterpret_cast<QWidget*>(1);
    bool bFaces = false;
    QTimer::singleShot(0, [&] {
      auto* pDialog = dynamic_cast<CMemberDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(pDialog);
      pParent = pDialog->parentWidget();
      bFaces = !pDialog->List()->topLevelItem(0)->icon(0).isNull();
      pDialog->List()->topLevelItem(2)->setCheckState(0, Qt::Checked);
      pDialog->TitleBox()->setText(QStringLiteral("午饭"));
      c.bAccept ? pDialog->OkButton()->click() : pDialog->CancelButton()->click();
    });
    CQtMemberPicker picker;
    const std::optional<CMemberChoice> choice =
        picker.PickMembers(c.hOwner, "新建讨论", kContacts, {});
    EXPECT_EQ(pParent, c.pExpectedParent);
    EXPECT_TRUE(bFaces);
    ASSERT_EQ(choice.has_value(), c.bAccept);
    if (!choice) continue;
    EXPECT_EQ(choice->title, "午饭");
    EXPECT_EQ(choice->members, std::vector<int32_t>{10003});
  }
}

}  // namespace
