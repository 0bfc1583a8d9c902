// A shown parent window with one rich edit control of class TEdit filling it, for tests on real
// widgets. The parent is a plain window object, so the control's notifications are reflected to
// it as they are in a dialog.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/kernel/Wnd.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <string>
#include <vector>

namespace pvtest {

template <class TEdit>
class CEditorHost {
 public:
  static constexpr int kEditId = 1002;

  explicit CEditorHost(int cx = 390, int cy = 200) {
    m_widget.resize(cx, cy);
    m_parent.SubclassWindow(&m_widget);
    QWidget* pEditWidget = CRichEditCtrl::CreateControlWidget(&m_widget);
    pEditWidget->setGeometry(0, 0, cx, cy);
    m_edit.SubclassWindow(pEditWidget);
    m_edit.SetDlgCtrlID(kEditId);
    m_widget.show();
    QApplication::processEvents();
  }
  ~CEditorHost() {
    if (m_edit.IsWindow()) m_edit.DestroyWindow();
    m_parent.UnsubclassWindow();
  }
  CEditorHost(const CEditorHost&) = delete;
  CEditorHost& operator=(const CEditorHost&) = delete;

  TEdit& Edit() { return m_edit; }
  CWnd& Parent() { return m_parent; }
  QWidget* ParentWidget() { return &m_widget; }
  QTextEdit* TextEdit() { return m_edit.GetTextEdit(); }

  // Replaces everything with plain text and puts the caret at nCaret (-1: the end).
  void SetText(const char* lpszText, long nCaret = -1) {
    m_edit.SetSel(0, -1);
    m_edit.ReplaceSel(lpszText);
    m_edit.SetSel(nCaret, nCaret);
  }
  ComPtr<IRichEditOle> Ole() { return ComPtr<IRichEditOle>::Adopt(m_edit.GetIRichEditOle()); }
  LONG ObjectCount() {
    ComPtr<IRichEditOle> pOle = Ole();
    return pOle ? pOle->GetObjectCount() : -1;
  }
  // The record of object i, without its interfaces.
  bool ObjectRecord(LONG i, REOBJECT* pReo) {
    *pReo = REOBJECT{};
    pReo->cbStruct = sizeof(REOBJECT);
    ComPtr<IRichEditOle> pOle = Ole();
    return pOle && SUCCEEDED(pOle->GetObject(i, pReo, REO_GETOBJ_NO_INTERFACES));
  }
  // Object i itself, or null.
  ComPtr<IOleObject> ObjectAt(LONG i) {
    REOBJECT reo{};
    reo.cbStruct = sizeof(REOBJECT);
    ComPtr<IRichEditOle> pOle = Ole();
    if (!pOle || FAILED(pOle->GetObject(i, &reo, REO_GETOBJ_POLEOBJ))) return nullptr;
    return ComPtr<IOleObject>::Adopt(reo.poleobj);
  }
  // The position of every object character, in text order.
  std::vector<int> ObjectPositions() {
    std::vector<int> positions;
    const QString text = TextEdit()->document()->toPlainText();
    for (int i = 0; i < text.size(); ++i)
      if (text[i] == QChar::ObjectReplacementCharacter) positions.push_back(i);
    return positions;
  }
  // The text without its objects.
  std::string PlainText() {
    QString text = TextEdit()->document()->toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return text.toStdString();
  }
  CHARRANGE Selection() {
    CHARRANGE cr{};
    m_edit.GetSel(cr);
    return cr;
  }

 private:
  QWidget m_widget;
  CWnd m_parent;
  TEdit m_edit;
};

}  // namespace pvtest
