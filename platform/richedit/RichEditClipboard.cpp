// Cut, copy and paste through the control's embedded objects (so that objects and RTF travel
// and the owner's callback decides on what comes in), files dropped on the control, and the
// control's object interface.
#include "platform/richedit/RichEditCtrl.h"

#include "platform/richedit/RichEditState_p.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

constexpr UINT kClipboardText = 1;          // CF_TEXT
constexpr UINT kClipboardUnicodeText = 13;  // CF_UNICODETEXT

}  // namespace

// Works on a read-only control too, since the text stays as it is. When Export gives no data the
// clipboard keeps what it had; otherwise the clipboard takes ownership of the data.
void CRichEditCtrl::Copy() {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr || !pEdit->textCursor().hasSelection()) return;
  if (QMimeData* pData = m_pState->objects.Export(pEdit->textCursor()))
    QApplication::clipboard()->setMimeData(pData);
}

void CRichEditCtrl::Cut() {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr || pEdit->isReadOnly() || !pEdit->textCursor().hasSelection()) return;
  // Must come before the removal: Copy reads the selection from the widget, and removeSelectedText
  // leaves none.
  Copy();
  richedit::COperationScope scope(m_pState.get());
  QTextCursor cursor = pEdit->textCursor();
  cursor.removeSelectedText();
  // textCursor() returns a copy, so the moved caret has to be handed back to the widget.
  pEdit->setTextCursor(cursor);
}

void CRichEditCtrl::Paste() {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr || pEdit->isReadOnly()) return;
  const QMimeData* pData = QApplication::clipboard()->mimeData();
  if (pData == nullptr) return;
  richedit::COperationScope scope(m_pState.get());
  QTextCursor cursor = pEdit->textCursor();
  // Import works on the copied cursor; when it answers false, the widget's own caret and view are
  // not touched.
  if (m_pState->objects.Import(pData, RECO_PASTE, cursor)) {
    pEdit->setTextCursor(cursor);
    pEdit->ensureCursorVisible();
  }
}

BOOL CRichEditCtrl::CanPaste(UINT nFormat) const {
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr || pEdit->isReadOnly()) return FALSE;
  const QMimeData* pData = QApplication::clipboard()->mimeData();
  if (pData == nullptr) return FALSE;
  // Only the two plain text formats are checked by number. Any other number, 0 included, asks just
  // whether the objects' side can import something from the clipboard.
  if ((nFormat == kClipboardText || nFormat == kClipboardUnicodeText) && !pData->hasText())
    return FALSE;
  return m_pState->objects.CanImport(pData, RECO_PASTE);
}

void CRichEditCtrl::DragAcceptFiles(BOOL bAccept) {
  m_pState->bAcceptFiles = bAccept != FALSE;
}

IRichEditOle* CRichEditCtrl::GetIRichEditOle() const {
  if (GetTextEdit() == nullptr) return nullptr;
  return m_pState->objects.GetIRichEditOle();
}

BOOL CRichEditCtrl::SetOLECallback(IRichEditOleCallback* pCallback) {
  return m_pState->objects.SetCallback(pCallback);
}
