#include "platform/ui/controls/Edit.h"

#include "platform/ui/kernel/QtText.h"

#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace {

constexpr int kWidgetLimit = 32767;

// The edit widget of the layer: a QLineEdit that tells its parent of changes.
class EditWidget : public QLineEdit {
 public:
  explicit EditWidget(QWidget* pParent) : QLineEdit(pParent) {
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString&) { SendControlCommand(this, EN_CHANGE); });
  }
};

}  // namespace

QWidget* CEdit::CreateControlWidget(QWidget* pParent) {
  return new EditWidget(pParent);
}

QLineEdit* CEdit::GetLineEdit() const {
  return qobject_cast<QLineEdit*>(GetWidget());
}

void CEdit::LimitText(int nChars) {
  if (QLineEdit* pEdit = GetLineEdit())
    pEdit->setMaxLength(nChars <= 0 ? kWidgetLimit : std::min(nChars, kWidgetLimit));
}

int CEdit::GetLimitText() const {
  const QLineEdit* pEdit = GetLineEdit();
  return pEdit ? pEdit->maxLength() : 0;
}

void SetLineEditSelection(QLineEdit* pEdit, int nStartChar, int nEndChar) {
  if (!pEdit) return;
  if (nStartChar < 0) {
    pEdit->deselect();
    return;
  }
  const int nLength = static_cast<int>(pEdit->text().size());
  int nStart = std::min(nStartChar, nLength);
  int nEnd = (nEndChar < 0 || nEndChar > nLength) ? nLength : nEndChar;
  if (nEnd < nStart) std::swap(nStart, nEnd);
  pEdit->setSelection(nStart, nEnd - nStart);
}

void GetLineEditSelection(const QLineEdit* pEdit, int& nStartChar, int& nEndChar) {
  nStartChar = nEndChar = 0;
  if (!pEdit) return;
  nStartChar = nEndChar = pEdit->cursorPosition();
  if (pEdit->hasSelectedText()) {
    nStartChar = pEdit->selectionStart();
    nEndChar = pEdit->selectionEnd();
  }
}

void CEdit::SetSel(int nStartChar, int nEndChar) {
  SetLineEditSelection(GetLineEdit(), nStartChar, nEndChar);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  GetLineEditSelection(GetLineEdit(), nStartChar, nEndChar);
}

void CEdit::ReplaceSel(const char* lpszNewText) {
  if (QLineEdit* pEdit = GetLineEdit()) pEdit->insert(pvui::QStringFromUtf8(lpszNewText));
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
  QLineEdit* pEdit = GetLineEdit();
  if (!pEdit) return FALSE;
  pEdit->setReadOnly(bReadOnly != FALSE);
  return TRUE;
}
