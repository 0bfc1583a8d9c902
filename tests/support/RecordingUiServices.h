// A test double for the window layer's services: records every call with its arguments, in order,
// as one line each ("MessageBox(dlg, 附件大小超过最大限制10M！, TEW提示, 0x10)"), and answers what
// the test set beforehand. Nothing is shown and nothing leaves the process.
//
// Windows appear in the lines by the names the test gives them (NameWindow), "null" for none, and
// "hwnd" for a window without a name.
#pragma once

#include "platform/ui/kernel/Services.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace pvtest {

class CRecordingUiServices : public IUiServices {
 public:
  // ---- what the double answers
  void NameWindow(HWND hWnd, const std::string& name) { m_names[hWnd] = name; }
  // Answers of the next message boxes, in order; without one a box answers its first button
  // (IDOK, or IDYES for the yes/no kinds).
  void QueueMessageBoxAnswer(int nAnswer) { m_messageBoxAnswers.push_back(nAnswer); }
  // The next file dialog chooses these paths; an empty list (and the default) cancels.
  void QueueOpenFileAnswer(std::vector<std::string> paths) {
    m_openFileAnswers.push_back(std::move(paths));
  }
  // The next save dialog chooses this path; an empty path (and the default) cancels.
  void QueueSaveFileAnswer(std::string path) { m_saveFileAnswers.push_back(std::move(path)); }
  // The next font dialog confirms with this record; without one it is cancelled.
  void QueueFontAnswer(const FontDialogRecord& record) { m_fontAnswers.push_back(record); }
  // The next insert-object dialog confirms with this record; without one it is cancelled.
  void QueueInsertObjectAnswer(const InsertObjectRecord& record) {
    m_insertObjectAnswers.push_back(record);
  }
  void SetShellOpenResult(bool bResult) { m_bShellOpenResult = bResult; }
  void SetActiveWindow(HWND hWnd) { m_hActive = hWnd; }
  // What the clipboard holds (it starts empty: GetClipboardText answers false).
  void SetClipboard(const std::string& text) {
    m_clipboard = text;
    m_bClipboardHasText = true;
  }

  // ---- what the double saw
  const std::vector<std::string>& Calls() const { return m_calls; }
  void ClearCalls() { m_calls.clear(); }
  int WaitCursorDepth() const { return m_nWaitDepth; }
  // The records the dialogs were opened with.
  const std::vector<FontDialogRecord>& FontRequests() const { return m_fontRequests; }
  const std::vector<InsertObjectRecord>& InsertObjectRequests() const {
    return m_insertObjectRequests;
  }

  // ---- IUiServices
  int MessageBox(HWND hOwner, const std::string& text, const std::string& caption,
                 UINT nType) override;
  bool GetOpenFileNames(HWND hOwner, const std::string& filter, DWORD dwFlags,
                        std::vector<std::string>* pPaths) override;
  bool GetSaveFileName(HWND hOwner, const std::string& filter, const std::string& szSuggested,
                       std::string* pPath) override;
  bool ChooseFont(HWND hOwner, FontDialogRecord* pRecord) override;
  bool InsertObject(HWND hOwner, InsertObjectRecord* pRecord) override;
  bool ShellOpen(HWND hOwner, const std::string& target) override;
  void FlashWindow(HWND hWnd) override;
  HWND GetActiveWindow() override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  bool GetClipboardText(std::string* pText) override;
  bool SetClipboardText(const std::string& text) override;

 private:
  std::string NameOf(HWND hWnd) const;
  void Record(std::string line) { m_calls.push_back(std::move(line)); }

  std::map<HWND, std::string> m_names;
  std::vector<std::string> m_calls;
  std::deque<int> m_messageBoxAnswers;
  std::deque<std::vector<std::string>> m_openFileAnswers;
  std::deque<std::string> m_saveFileAnswers;
  std::deque<FontDialogRecord> m_fontAnswers;
  std::deque<InsertObjectRecord> m_insertObjectAnswers;
  std::vector<FontDialogRecord> m_fontRequests;
  std::vector<InsertObjectRecord> m_insertObjectRequests;
  bool m_bShellOpenResult = true;
  HWND m_hActive = nullptr;
  std::string m_clipboard;
  bool m_bClipboardHasText = false;
  int m_nWaitDepth = 0;
};

}  // namespace pvtest
