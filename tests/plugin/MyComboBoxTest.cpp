// The member combo box behaves as the platform's combo box; its right clicks and its
// destruction are traced.
#include "plugin/MyComboBox.h"

#include "tests/plugin/TraceCapture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

namespace {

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

// Keys and right clicks take the course they take in a plain combo box.
TEST_F(MyComboBoxTest, KeysAndRightClicksWorkAsInAPlainComboBox) {
  CComboBox plain;
  CMyComboBox mine;
  for (CComboBox* pBox : {static_cast<CComboBox*>(&plain), static_cast<CComboBox*>(&mine)}) {
    MakeBox(*pBox);
    QTest::keyClick(Widget(*pBox), Qt::Key_Down);
    QTest::mouseClick(Widget(*pBox), Qt::RightButton);
    EXPECT_EQ(pBox->GetCurSel(), 1);
    EXPECT_FALSE(pBox->GetDroppedState());
    pBox->DestroyWindow();
  }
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
