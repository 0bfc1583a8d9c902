#include "tests/support/RecordingUiServices.h"

#include <cstdio>

namespace pvtest {

namespace {

// The buffer has room for "0x", the sixteen digits of a 64-bit value and the terminator; 16
// becomes "0x10".
std::string Hex(unsigned long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%lx", value);
  return buffer;
}

}  // namespace

std::string CRecordingUiServices::NameOf(HWND hWnd) const {
  if (hWnd == nullptr) return "null";
  const auto found = m_names.find(hWnd);
  return found != m_names.end() ? found->second : "hwnd";
}

int CRecordingUiServices::MessageBox(HWND hOwner, const std::string& text,
                                     const std::string& caption, UINT nType) {
  Record("MessageBox(" + NameOf(hOwner) + ", " + text + ", " + caption + ", " + Hex(nType) + ")");
  if (!m_messageBoxAnswers.empty()) {
    const int nAnswer = m_messageBoxAnswers.front();
    m_messageBoxAnswers.pop_front();
    return nAnswer;
  }
  // The mask drops the icon and default-button bits, so MB_YESNO combined with an icon still
  // answers IDYES.
  const UINT kind = nType & MB_TYPEMASK;
  return kind == MB_YESNO || kind == MB_YESNOCANCEL ? IDYES : static_cast<int>(IDOK);
}

bool CRecordingUiServices::GetOpenFileNames(HWND hOwner, const std::string& filter, DWORD dwFlags,
                                            std::vector<std::string>* pPaths) {
  Record("GetOpenFileNames(" + NameOf(hOwner) + ", " + filter + ", " + Hex(dwFlags) + ")");
  if (pPaths == nullptr) return false;
  // Clearing before the queue is looked at means a cancelled dialog leaves no old paths with the
  // caller. The null check above returns earlier, so such a call uses up no answer.
  pPaths->clear();
  if (m_openFileAnswers.empty()) return false;
  *pPaths = std::move(m_openFileAnswers.front());
  m_openFileAnswers.pop_front();
  // A queued empty list has been consumed by now, yet reports a cancel like an empty queue does.
  return !pPaths->empty();
}

bool CRecordingUiServices::GetSaveFileName(HWND hOwner, const std::string& filter,
                                           const std::string& szSuggested, std::string* pPath) {
  Record("GetSaveFileName(" + NameOf(hOwner) + ", " + filter + ", " + szSuggested + ")");
  if (pPath == nullptr) return false;
  pPath->clear();
  if (m_saveFileAnswers.empty()) return false;
  *pPath = std::move(m_saveFileAnswers.front());
  m_saveFileAnswers.pop_front();
  return !pPath->empty();
}

bool CRecordingUiServices::ChooseFont(HWND hOwner, FontDialogRecord* pRecord) {
  // Null is handled before the main Record call because that line reads the record's fields.
  if (pRecord == nullptr) {
    Record("ChooseFont(" + NameOf(hOwner) + ", null)");
    return false;
  }
  Record("ChooseFont(" + NameOf(hOwner) + ", " + pRecord->szFaceName + ", " +
         std::to_string(pRecord->yHeight) + ", " + Hex(pRecord->dwEffects) + ", " +
         Hex(pRecord->dwFlags) + ", " + std::to_string(pRecord->nSizeMin) + "-" +
         std::to_string(pRecord->nSizeMax) + ")");
  // This copy must precede the answer, which replaces the whole record, including the flags and
  // size limits the caller passed in.
  m_fontRequests.push_back(*pRecord);
  if (m_fontAnswers.empty()) return false;
  *pRecord = m_fontAnswers.front();
  m_fontAnswers.pop_front();
  return true;
}

bool CRecordingUiServices::InsertObject(HWND hOwner, InsertObjectRecord* pRecord) {
  Record("InsertObject(" + NameOf(hOwner) + ")");
  if (pRecord == nullptr) return false;
  m_insertObjectRequests.push_back(*pRecord);
  if (m_insertObjectAnswers.empty()) return false;
  *pRecord = m_insertObjectAnswers.front();
  m_insertObjectAnswers.pop_front();
  return true;
}

bool CRecordingUiServices::ShellOpen(HWND hOwner, const std::string& target) {
  Record("ShellOpen(" + NameOf(hOwner) + ", " + target + ")");
  return m_bShellOpenResult;
}

void CRecordingUiServices::FlashWindow(HWND hWnd) {
  Record("FlashWindow(" + NameOf(hWnd) + ")");
}

HWND CRecordingUiServices::GetActiveWindow() {
  Record("GetActiveWindow()");
  return m_hActive;
}

void CRecordingUiServices::BeginWaitCursor() {
  Record("BeginWaitCursor()");
  ++m_nWaitDepth;
}

void CRecordingUiServices::EndWaitCursor() {
  Record("EndWaitCursor()");
  // An end without a begin leaves the depth at 0 instead of going negative; the call log still
  // shows it.
  if (m_nWaitDepth > 0) --m_nWaitDepth;
}

bool CRecordingUiServices::GetClipboardText(std::string* pText) {
  Record("GetClipboardText()");
  // On false the caller's text is left untouched, unlike the file dialogs, which clear their
  // output.
  if (pText == nullptr || !m_bClipboardHasText) return false;
  *pText = m_clipboard;
  return true;
}

bool CRecordingUiServices::SetClipboardText(const std::string& text) {
  Record("SetClipboardText(" + text + ")");
  m_clipboard = text;
  m_bClipboardHasText = true;
  return true;
}

}  // namespace pvtest
