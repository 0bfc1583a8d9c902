// The text of a window as the widget shows it: a top-level window's caption, a label's or a
// button's text, an edit's content, an editable combo box's edit text, a group box's title.
#include "platform/ui/kernel/Wnd_p.h"

#include "platform/ui/kernel/QtText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace pvui {

std::string ReadWidgetText(const QWidget* pWidget) {
  QString text;
  if (pWidget->isWindow()) {
    text = pWidget->windowTitle();
  } else if (auto* pEdit = qobject_cast<const QTextEdit*>(pWidget)) {
    text = pEdit->toPlainText();
  } else if (auto* pPlain = qobject_cast<const QPlainTextEdit*>(pWidget)) {
    text = pPlain->toPlainText();
  } else if (auto* pCombo = qobject_cast<const QComboBox*>(pWidget)) {
    text = pCombo->currentText();
  } else if (auto* pGroup = qobject_cast<const QGroupBox*>(pWidget)) {
    text = pGroup->title();
  } else {
    QVariant value = pWidget->property("text");
    text = value.isValid() ? value.toString() : pWidget->windowTitle();
  }
  return text.toStdString();
}

void WriteWidgetText(QWidget* pWidget, const char* pszUtf8) {
  const QString text = pvui::QStringFromUtf8(pszUtf8);
  if (pWidget->isWindow()) {
    pWidget->setWindowTitle(text);
  } else if (auto* pEdit = qobject_cast<QTextEdit*>(pWidget)) {
    pEdit->setPlainText(text);
  } else if (auto* pPlain = qobject_cast<QPlainTextEdit*>(pWidget)) {
    pPlain->setPlainText(text);
  } else if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
    if (pCombo->isEditable()) pCombo->setEditText(text);
  } else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget)) {
    pGroup->setTitle(text);
  } else if (pWidget->property("text").isValid()) {
    pWidget->setProperty("text", text);
  } else {
    pWidget->setWindowTitle(text);
  }
}

}  // namespace pvui
