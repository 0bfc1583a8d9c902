// Templates that name "QTextEdit" get the control's own widget once the library is started.
#include "host/HostResources.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/resources/ResourceSource.h"

#include <gtest/gtest.h>

#include <QTextEdit>

#include <string>
#include <typeinfo>

namespace {

TEST(RichEditTemplate, TheDiscussionWindowsEditorsAreTheControlsWidget) {
  ASSERT_TRUE(AfxInitRichEdit());
  ASSERT_TRUE(AfxInitRichEdit());  // a second start changes nothing
  CHostResources resources(FindResourceFolder());
  const HRESMODULE hBefore = AfxGetResourceHandle();
  AfxSetResourceHandle(resources.Handle());
  CDialog dlg(110);
  ASSERT_TRUE(dlg.Create()) << dlg.GetLastErrorText();
  for (int nID : {1002, 1003}) {
    CWnd* pItem = dlg.GetDlgItem(nID);
    ASSERT_NE(pItem, nullptr) << nID;
    QWidget* pWidget = pItem->GetWidget();
    ASSERT_NE(qobject_cast<QTextEdit*>(pWidget), nullptr) << nID;
    EXPECT_NE(std::string(typeid(*pWidget).name()).find("CRichEditWidget"), std::string::npos)
        << nID << " is a " << typeid(*pWidget).name();
    // The control binds to it and works on it.
    CRichEditCtrl edit;
    ASSERT_TRUE(edit.SubclassDlgItem(static_cast<UINT>(nID), &dlg));
    edit.ReplaceSel("hello");
    EXPECT_EQ(edit.GetPlainText(), "hello");
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    EXPECT_NE(edit.GetSelectionCharFormat(cf), 0u);
    edit.UnsubclassWindow();
  }
  dlg.DestroyWindow();
  AfxSetResourceHandle(hBefore);
}

}  // namespace
