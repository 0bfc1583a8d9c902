#include "platform/ui/dialogs/DialogTemplate.h"

#include "tests/platform/ui/DialogForms.h"
#include "tests/support/FakeResourceModule.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <memory>

using pvtest::CFakeResourceModule;
using pvtest::UiControl;
using pvtest::UiForm;
using pvtest::UiText;

namespace {

// Looks at direct children only, so the inner widgets that Qt makes inside a text edit or tree are
// not searched. A widget without the property reads as 0, so asking for id 0 would return the
// first unnumbered child; the tests ask for nonzero ids.
QWidget* ChildWithId(QWidget* pParent, int nID) {
  for (QWidget* pChild : pParent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (pChild->property("controlId").toInt() == nID) return pChild;
  }
  return nullptr;
}

// The length is passed separately and leaves out the string's terminating null, so a template cut
// off in the middle reaches the builder at exactly its shortened size.
bool Build(const std::string& form, QWidget* pDialog, std::string* pError = nullptr) {
  return BuildDialogFromTemplate(reinterpret_cast<const BYTE*>(form.data()),
                                 static_cast<UINT>(form.size()), pDialog, pError);
}

// A form whose widgets nest nDepth deep (the form's own widget included).
std::string Nested(int nDepth) {
  std::string xml = "<ui version=\"4.0\">";
  // The <ui> element is not a widget, so Nested(3) has widgets nested 3 deep but elements nested 4
  // deep. The widget limit and the element limit are therefore tested by different helpers.
  for (int n = 0; n < nDepth; ++n) xml += "<widget class=\"QFrame\" name=\"f\">";
  for (int n = 0; n < nDepth; ++n) xml += "</widget>";
  return xml + "</ui>";
}

// A form whose elements nest nDepth deep (<ui> included) through layouts within layouts, which
// have no widget between them.
std::string NestedLayouts(int nDepth) {
  // <ui><widget> and the leaf take 3 levels (a bare leaf) or 6 (a leaf with its geometry); each
  // <layout><item> pair takes 2.
  const bool bBareLeaf = (nDepth - 3) % 2 == 0;
  // Depth 7 is odd: a bare leaf and (7 - 3) / 2 = 2 pairs, giving 3 + 4 levels. Depth 8 is even: a
  // leaf with geometry and (8 - 6) / 2 = 1 pair, giving 6 + 2. The sum is exact for odd depths
  // from 3 and even depths from 6; a smaller even depth still yields 6 levels.
  const int nPairs = (nDepth - (bBareLeaf ? 3 : 6)) / 2;
  std::string open;
  std::string close;
  for (int n = 0; n < nPairs; ++n) {
    open += "<layout class=\"QVBoxLayout\"><item>";
    close += "</item></layout>";
  }
  const std::string leaf =
      bBareLeaf ? "<widget class=\"QLabel\" name=\"l\"/>" : UiControl("QLabel", 0, 0, 0, 1, 1);
  return "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"f\">" + open + leaf + close +
         "</widget></ui>";
}

// A form holding nCount unknown elements each within the one before.
std::string UnknownElements(int nCount) {
  std::string xml = "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"f\">";
  // With <ui> and the form's widget around them, nCount elements reach depth nCount + 2. Passing
  // the element limit itself therefore already goes two levels over it.
  for (int n = 0; n < nCount; ++n) xml += "<x>";
  for (int n = 0; n < nCount; ++n) xml += "</x>";
  return xml + "</widget></ui>";
}

// A form of nWidgets widgets in all (the form's own widget included).
std::string Many(int nWidgets) {
  std::string controls;
  // Counting starts at 1 because the form's own widget is the first: Many(3) adds two labels.
  for (int n = 1; n < nWidgets; ++n) controls += UiControl("QLabel", 0, 0, 0, 1, 1);
  return UiForm("many", 10, 10, controls);
}

}  // namespace

TEST(DialogTemplate, ControlsBecomeChildrenOfTheDialogWithTheirIdsAndGeometry) {
  const std::string form =
      UiForm("Members", 390, 300,
             UiControl("QPushButton", 1, 300, 260, 80, 24, UiText("Send")) +
                 UiControl("QTextEdit", 1003, 5, 5, 380, 150) +
                 UiControl("QComboBox", 1116, 400, 10, 100, 22) +
                 UiControl("QTreeWidget", 1060, 400, 40, 100, 200) +
                 UiControl("QLabel", 0, 5, 160, 50, 12, UiText("decoration")) +
                 UiControl("QLabel", 1061, 400, 250, 100, 16,
                           "<property name=\"visible\"><bool>false</bool></property>"));
  QWidget dialog;
  ASSERT_TRUE(Build(form, &dialog));

  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Members"));
  EXPECT_EQ(dialog.size(), QSize(390, 300));
  // Direct children are counted, one for each of the six controls, including the label that has no
  // id. A recursive search would also count the widgets that the text edit, combo box and tree
  // create for themselves.
  EXPECT_EQ(dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 6);

  QWidget* pSend = ChildWithId(&dialog, 1);
  ASSERT_NE(pSend, nullptr);
  EXPECT_NE(qobject_cast<QPushButton*>(pSend), nullptr);
  EXPECT_EQ(pSend->geometry(), QRect(300, 260, 80, 24));
  EXPECT_EQ(qobject_cast<QPushButton*>(pSend)->text(), QStringLiteral("Send"));
  EXPECT_NE(qobject_cast<QTextEdit*>(ChildWithId(&dialog, 1003)), nullptr);
  EXPECT_NE(qobject_cast<QComboBox*>(ChildWithId(&dialog, 1116)), nullptr);
  EXPECT_NE(qobject_cast<QTreeWidget*>(ChildWithId(&dialog, 1060)), nullptr);
  // Controls right of the client area stay where the template put them (a wider window shows
  // them).
  EXPECT_EQ(ChildWithId(&dialog, 1060)->geometry(), QRect(400, 40, 100, 200));

  // A child reports itself visible only when its parent is shown too, so both visibility checks
  // have to come after this call.
  dialog.show();
  EXPECT_TRUE(pSend->isVisible());
  EXPECT_FALSE(ChildWithId(&dialog, 1061)->isVisible()) << "a control the form hides stays hidden";
}

TEST(DialogTemplate, FormsWithinTheLimitsAreMade) {
  // Two neighbouring element depths are used because one is odd and the other even, which covers
  // both leaf shapes of NestedLayouts. EXPECT rather than ASSERT lets the remaining forms run
  // after a failure.
  for (const std::string& form : {Nested(kMaxDialogTemplateDepth), Many(kMaxDialogTemplateWidgets),
                                  NestedLayouts(kMaxDialogTemplateElementDepth),
                                  NestedLayouts(kMaxDialogTemplateElementDepth - 1)}) {
    QWidget dialog;
    std::string error;
    EXPECT_TRUE(Build(form, &dialog, &error)) << error;
  }
}

TEST(DialogTemplate, AFormWithALayoutKeepsWhereTheLayoutPutTheControls) {
  const std::string form =
      "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"D\"><property name=\"geometry\">"
      "<rect><x>0</x><y>0</y><width>200</width><height>100</height></rect></property>"
      "<layout class=\"QVBoxLayout\" name=\"l\"><item>" +
      UiControl("QPushButton", 1, 0, 0, 10, 10) + "</item><item>" +
      UiControl("QPushButton", 2, 0, 0, 10, 10) + "</item></layout></widget></ui>";
  QWidget dialog;
  ASSERT_TRUE(Build(form, &dialog));
  EXPECT_EQ(dialog.layout(), nullptr) << "the dialog lays itself out";
  QWidget* pFirst = ChildWithId(&dialog, 1);
  QWidget* pSecond = ChildWithId(&dialog, 2);
  ASSERT_NE(pFirst, nullptr);
  ASSERT_NE(pSecond, nullptr);
  // The form gives both buttons a width of 10, so a width above 100 can only come from the layout
  // stretching them across the 200 wide form.
  EXPECT_GT(pFirst->width(), 100);
  // QRect's bottom is top + height - 1, so buttons that touch still pass: one at top 10 with
  // height 20 ends at 29, and the next may start at 30.
  EXPECT_LT(pFirst->geometry().bottom(), pSecond->geometry().top());
}

TEST(DialogTemplate, BadTemplatesFailWithAReasonAndLeaveTheDialogEmpty) {
  const std::string good = UiForm("x", 100, 100, UiControl("QPushButton", 1, 0, 0, 10, 10));
  const struct {
    const char* name;
    std::string bytes;
    // Text that the error has to contain, such as the offending class name, so that a form refused
    // for another reason does not pass. In the unknown class case a valid button comes first, so
    // the check for an empty dialog also covers a control placed before the failure.
    const char* reasonContains;
  } cases[] = {
      {"empty", "", "empty"},
      {"not XML", "this is no form", ""},
      {"cut off", good.substr(0, good.size() / 2), ""},
      {"XML without a widget", "<ui version=\"4.0\"></ui>", ""},
      {"unknown control class",
       UiForm("x", 100, 100,
              UiControl("QPushButton", 1, 0, 0, 10, 10) +
                  UiControl("KWRichEditCtrl", 1002, 0, 20, 10, 10)),
       "KWRichEditCtrl"},
      {"oversized", std::string(kMaxDialogTemplateBytes + 1, ' '), "larger"},
      {"nested too deep", Nested(kMaxDialogTemplateDepth + 1), "deeper"},
      {"too many widgets", Many(kMaxDialogTemplateWidgets + 1), "widgets"},
      {"layouts nested too deep", NestedLayouts(kMaxDialogTemplateElementDepth + 1), "deeper"},
      {"unknown elements nested too deep", UnknownElements(kMaxDialogTemplateElementDepth),
       "deeper"},
      // Deep enough to exhaust the stack of Qt's form reader.
      {"layouts nested thousands deep", NestedLayouts(8001), "deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget dialog;
    std::string error;
    EXPECT_FALSE(Build(c.bytes, &dialog, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.reasonContains), std::string::npos) << error;
    // This search is recursive, so a widget left behind at any level under the dialog is found.
    EXPECT_TRUE(dialog.findChildren<QWidget*>().isEmpty());
  }
  // Null data must be refused even though the size claims 10 bytes, and with neither a dialog nor
  // an error string to write to.
  EXPECT_FALSE(BuildDialogFromTemplate(nullptr, 10, nullptr));
}

TEST(DialogTemplate, ResourcesAreFoundByNumber) {
  std::string error;
  {
    QWidget dialog;
    EXPECT_FALSE(BuildDialogFromResource(110, &dialog, &error)) << "no module set";
    EXPECT_NE(error.find("module"), std::string::npos);
  }
  CFakeResourceModule module;
  module.Add(RT_DIALOG, 110,
             UiForm("Discussion", 390, 300, UiControl("QPushButton", 1, 0, 0, 10, 10)));
  QWidget dialog;
  EXPECT_TRUE(BuildDialogFromResource(110, &dialog));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Discussion"));
  QWidget other;
  EXPECT_FALSE(BuildDialogFromResource(111, &other, &error));
  EXPECT_NE(error.find("111"), std::string::npos);
}
