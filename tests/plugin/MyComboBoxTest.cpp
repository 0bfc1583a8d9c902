// The member combo box behaves as the platform's combo box; its right clicks and its
// destruction are traced.
#include "plugin/MyComboBox.h"

#include "tests/plugin/TraceCapture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The mouse buttons' presses and releases handed to a widget, in order, as the widget's own
// event handling gets them: a message left to default processing reaches Qt's handling of the
// widget once more, one a handler keeps to itself does not.
class CMouseEventLog : public QObject {
 public:
  explicit CMouseEventLog(QWidget* pWidget) { pWidget->installEventFilter(this); }
  std::vector<std::pair<QEvent::Type, Qt::MouseButton>> m_events;

 protected:
  bool eventFilter(QObject*, QEvent* pEvent) override {
    if (pEvent->type() == QEvent::MouseButtonPress ||
        pEvent->type() == QEvent::MouseButtonRelease) {
      m_events.emplace_back(pEvent->type(), static_cast<QMouseEvent*>(pEvent)->button());
    }
    return false;
  }
};

class MyComboBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    m_pTop = std::make_unique<QWidget>();
    m_pTop->setGeometry(100, 100, 300, 200);
    m_parent.Attach(m_pTop.get());
  }
  void TearDown() override { m_parent.Detach(); }

  // A list-only box of three members, the first selected, with the keyboard focus.
  void MakeBox(CComboBox& box) {
    ASSERT_TRUE(box.Create(CBS_DROPDOWNLIST, CRect(10, 10, 200, 30), &m_parent, 1116));
    box.AddString("alpha");
    box.AddString("beta");
    box.AddString("gamma");
    box.SetCurSel(0);
    m_pTop->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pTop.get()));
    box.SetFocus();
  }
  static QWidget* Widget(CWnd& wnd) { return static_cast<QWidget*>(wnd.GetSafeHwnd()); }

  std::unique_ptr<QWidget> m_pTop;
  CWnd m_parent;
};

// Keys and right clicks take the course they take in a plain combo box: the key moves the
// selection, and the right button's press and release reach the box's own handling as they do
// in a plain box.
TEST_F(MyComboBoxTest, KeysAndRightClicksWorkAsInAPlainComboBox) {
  CComboBox plain;
  CMyComboBox mine;
  std::vector<std::vector<std::pair<QEvent::Type, Qt::MouseButton>>> seen;
  for (CComboBox* pBox : {static_cast<CComboBox*>(&plain), static_cast<CComboBox*>(&mine)}) {
    MakeBox(*pBox);
    QTest::keyClick(Widget(*pBox), Qt::Key_Down);
    CMouseEventLog log(Widget(*pBox));
    QTest::mouseClick(Widget(*pBox), Qt::RightButton);
    EXPECT_EQ(pBox->GetCurSel(), 1);
    EXPECT_FALSE(pBox->GetDroppedState());
    seen.push_back(log.m_events);
    pBox->DestroyWindow();
  }
  ASSERT_FALSE(seen[0].empty());
  EXPECT_EQ(seen[0].back(), std::make_pair(QEvent::MouseButtonRelease, Qt::RightButton));
  EXPECT_EQ(seen[1], seen[0]);
}

TEST_F(MyComboBoxTest, RightButtonAndDestructionAreTraced) {
  pvtest::CTraceCapture trace("combo");
  {
    CMyComboBox box;
    MakeBox(box);
    QTest::mouseClick(Widget(box), Qt::RightButton);
    box.DestroyWindow();
  }
  const std::string text = trace.Text();
  EXPECT_NE(text.find("Discuss >CMyComboBox::OnRButtonUp"), std::string::npos) << text;
  EXPECT_NE(text.find("Discuss <CMyComboBox::OnRButtonUp"), std::string::npos) << text;
  EXPECT_NE(text.find(">CMyComboBox::~CMyComboBox"), std::string::npos) << text;
}

}  // namespace
