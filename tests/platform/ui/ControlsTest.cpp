// The small controls: statics that notify, buttons' check states, edit fields.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"

#include "platform/ui/dialogs/Dialog.h"
#include "tests/platform/ui/DialogForms.h"
#include "tests/support/FakeResourceModule.h"
#include "tests/support/RecordingParent.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <limits>
#include <memory>

using pvtest::CRecordingParent;

namespace {

TEST(Static, ClicksNotifyTheParentOnlyWithSsNotify) {
  CRecordingParent parent;
  CStatic notifying;
  CStatic quiet;
  ASSERT_TRUE(notifying.Create("notify", SS_NOTIFY | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 10));
  ASSERT_TRUE(quiet.Create("quiet", WS_VISIBLE, CRect(0, 30, 80, 50), &parent, 11));
  parent.Widget()->show();
  QTest::mouseClick(notifying.GetWidget(), Qt::LeftButton);
  QTest::mouseClick(quiet.GetWidget(), Qt::LeftButton);
  QTest::mouseClick(notifying.GetWidget(), Qt::RightButton);
  EXPECT_EQ(parent.Codes(WM_COMMAND, 10), (std::vector<UINT>{STN_CLICKED}));
  EXPECT_TRUE(parent.Codes(WM_COMMAND, 11).empty());

  quiet.ModifyStyle(0, SS_NOTIFY);
  QTest::mouseClick(quiet.GetWidget(), Qt::LeftButton);
  EXPECT_EQ(parent.Codes(WM_COMMAND, 11), (std::vector<UINT>{STN_CLICKED}));
}

TEST(Static, ATemplateStaticTakesItsStyleFromTheTemplate) {
  pvtest::CFakeResourceModule module;
  module.Add(
      RT_DIALOG, 800,
      pvtest::UiForm("x", 100, 100,
                     pvtest::UiControl("QLabel", 1184, 0, 0, 80, 6,
                                       "<property name=\"windowStyle\" stdset=\"0\"><number>256"
                                       "</number></property>")));
  CDialog dialog(800);
  ASSERT_TRUE(dialog.Create());
  CWnd* pBar = dialog.GetDlgItem(1184);
  ASSERT_NE(pBar, nullptr);
  EXPECT_TRUE(pBar->GetStyle() & SS_NOTIFY);
}

TEST(Static, AnIconReplacesTheText) {
  CRecordingParent parent;
  CStatic picture;
  ASSERT_TRUE(picture.Create("", WS_VISIBLE, CRect(0, 0, 16, 16), &parent, 12));
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  QIcon icon(pixmap);
  EXPECT_EQ(picture.SetIcon(&icon), nullptr);
  EXPECT_EQ(picture.GetIcon(), &icon);
  auto* pLabel = qobject_cast<QLabel*>(picture.GetWidget());
  EXPECT_EQ(pLabel->pixmap().toImage().pixelColor(8, 8), QColor(Qt::red));
  EXPECT_EQ(picture.SetIcon(nullptr), &icon);
  EXPECT_TRUE(pLabel->pixmap().isNull());
}

// A push button has no check state and a radio button has no third one, so a state that the kind
// cannot hold reads back as BST_UNCHECKED. The check box returns all three as they were set.
TEST(Button, CheckStatesFollowTheKindOfButton) {
  QWidget parent;
  const struct {
    const char* name;
    QAbstractButton* pWidget;
    int nSet;
    int nExpected;
  } cases[] = {
      {"push button", new QPushButton(&parent), BST_CHECKED, BST_UNCHECKED},
      {"check box checked", new QCheckBox(&parent), BST_CHECKED, BST_CHECKED},
      {"check box indeterminate", new QCheckBox(&parent), BST_INDETERMINATE, BST_INDETERMINATE},
      {"check box unchecked", new QCheckBox(&parent), BST_UNCHECKED, BST_UNCHECKED},
      {"radio button", new QRadioButton(&parent), BST_CHECKED, BST_CHECKED},
      {"radio button indeterminate", new QRadioButton(&parent), BST_INDETERMINATE, BST_UNCHECKED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CButton button;
    ASSERT_TRUE(button.SubclassWindow(c.pWidget));
    button.SetCheck(c.nSet);
    EXPECT_EQ(button.GetCheck(), c.nExpected);
    // The widgets belong to parent and outlive the CButton of each round, so the object is
    // detached before it goes out of scope.
    button.UnsubclassWindow();
  }
  // With no widget attached SetCheck has no effect, and GetCheck answers BST_UNCHECKED.
  CButton none;
  none.SetCheck(BST_CHECKED);
  EXPECT_EQ(none.GetCheck(), BST_UNCHECKED);
}

TEST(Edit, SelectionLimitAndChangesOfTheText) {
  CRecordingParent parent;
  std::unique_ptr<QWidget> pWidget(CEdit::CreateControlWidget(parent.Widget()));
  pWidget->setProperty("controlId", 20);
  CEdit edit;
  ASSERT_TRUE(edit.SubclassWindow(pWidget.get()));
  auto* pLine = qobject_cast<QLineEdit*>(pWidget.get());

  edit.SetWindowText("hello");
  EXPECT_EQ(parent.Codes(WM_COMMAND, 20), (std::vector<UINT>{EN_CHANGE}));
  const struct {
    int nStart;
    int nEnd;
    int nExpectedStart;
    int nExpectedEnd;
  } selections[] = {{1, 3, 1, 3}, {2, -1, 2, 5}, {0, 99, 0, 5}, {4, 2, 2, 4}, {9, 9, 5, 5}};
  for (const auto& s : selections) {
    edit.SetSel(s.nStart, s.nEnd);
    int nStart = -7;
    int nEnd = -7;
    edit.GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, s.nExpectedStart) << s.nStart << "," << s.nEnd;
    EXPECT_EQ(nEnd, s.nExpectedEnd) << s.nStart << "," << s.nEnd;
  }
  edit.SetSel(1, 4);
  edit.ReplaceSel("EL");
  EXPECT_EQ(pLine->text(), QStringLiteral("hELo"));

  edit.LimitText(5);
  EXPECT_EQ(edit.GetLimitText(), 5);
  pLine->setCursorPosition(4);
  QTest::keyClicks(pLine, "xyz");
  EXPECT_EQ(pLine->text(), QStringLiteral("hELox"));
  edit.LimitText(0);
  EXPECT_EQ(edit.GetLimitText(), 32767);
  EXPECT_TRUE(edit.SetReadOnly());
  EXPECT_TRUE(pLine->isReadOnly());
  edit.UnsubclassWindow();
}

// Windows made in code are placed from the caller's rectangle: an inverted one gives an empty
// window, and one spanning every int neither overflows nor leaves a negative size.
TEST(ChildPlacement, RectanglesOfAnyCoordinatesPlaceTheWindow) {
  constexpr LONG kMin = std::numeric_limits<LONG>::min();
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  struct Case {
    const char* name;
    RECT rect;
    QPoint expectedPos;
    bool bEmpty;
  };
  const Case cases[] = {
      {"plain", {10, 20, 60, 50}, QPoint(10, 20), false},
      {"inverted", {60, 50, 10, 20}, QPoint(60, 50), true},
      {"every int", {kMin, kMin, kMax, kMax}, QPoint(kMin, kMin), false},
      {"far right", {kMax - 5, 0, kMax, 10}, QPoint(kMax - 5, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingParent parent;
    CWnd child;
    CStatic label;
    ASSERT_TRUE(child.CreateChild(&parent, 1, c.rect, WS_VISIBLE));
    ASSERT_TRUE(label.Create("x", WS_VISIBLE, c.rect, &parent, 2));
    CWnd moved;
    ASSERT_TRUE(moved.CreateChild(&parent, 3, CRect(1, 1, 5, 5), WS_VISIBLE));
    moved.MoveWindow(&c.rect);
    for (CWnd* pWnd : {&child, static_cast<CWnd*>(&label), &moved}) {
      const QWidget* pWidget = pWnd->GetWidget();
      EXPECT_EQ(pWidget->pos(), c.expectedPos);
      EXPECT_GE(pWidget->width(), 0);
      EXPECT_GE(pWidget->height(), 0);
      if (c.bEmpty) {
        EXPECT_EQ(pWidget->size(), QSize(0, 0));
      }
    }
  }
}

// The cursor confinement holds the pointer inside whatever rectangle it is given, an inverted
// one at its corner, even at the ends of an int.
TEST(CursorClip, PositionsStayInsideAnyRectangle) {
  constexpr LONG kMin = std::numeric_limits<LONG>::min();
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  struct Case {
    RECT clip;
    POINT expected;
  };
  // The first rectangle is a single point at the low end; the second is inverted, and its left and
  // top corner is the expected position. Right minus one, or right minus left, would leave the
  // range of an int here.
  const Case cases[] = {
      {{kMin, kMin, kMin, kMin}, {kMin, kMin}},
      {{kMax, kMax, kMin, kMin}, {kMax, kMax}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ClipCursor(&c.clip));
    POINT pt{};
    EXPECT_TRUE(GetCursorPos(&pt));
    EXPECT_EQ(pt.x, c.expected.x);
    EXPECT_EQ(pt.y, c.expected.y);
  }
  // The confinement is not tied to any object of this test, so it is lifted before later tests
  // run.
  ClipCursor(nullptr);
}

}  // namespace
