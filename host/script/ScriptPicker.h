// The member dialog of a script run: the discussion editor's dialogs are answered with what the
// script said (main new), never shown. Unasked for, a dialog is cancelled, so none blocks a run.
#pragma once

#include "host/modules/MemberPicker.h"

#include <optional>

class CScriptMemberPicker : public IMemberPicker {
 public:
  // The next dialog's answer: the choice, or nullopt for a cancel.
  void Answer(std::optional<CMemberChoice> choice) {
    m_answer = std::move(choice);
    m_bArmed = true;
    m_bAsked = false;
    m_hOwner = nullptr;
  }
  // Whether a dialog took the answer, and the window that owned it.
  bool Asked() const { return m_bAsked; }
  HWND Owner() const { return m_hOwner; }

  std::optional<CMemberChoice> PickMembers(HWND hOwner, const std::string&,
                                           const std::vector<CDirectoryUser>&,
                                           const CMemberChoice&) override {
    if (!m_bArmed) return std::nullopt;
    m_bArmed = false;
    m_bAsked = true;
    m_hOwner = hOwner;
    return m_answer;
  }

 private:
  std::optional<CMemberChoice> m_answer;
  bool m_bArmed = false;
  bool m_bAsked = false;
  HWND m_hOwner = nullptr;
};
