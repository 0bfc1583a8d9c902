// How the host asks a person which members a discussion has: the discussion editor's dialogs go
// through this one interface, so that the host's window can offer its own picker, a script can
// answer, and a test can record. CQtMemberPicker, a plain Qt dialog, is the default.
#pragma once

#include "host/directory/HostDirectory.h"
#include "kestrum/Handles.h"

#include <optional>
#include <string>
#include <vector>

struct CMemberChoice {
  std::string title;             // empty: the host names the discussion by its members
  std::vector<int32_t> members;  // the chosen users, the signed-in user not among them
};

class IMemberPicker {
 public:
  virtual ~IMemberPicker() = default;
  // Lets a person choose among candidates, starting from current. nullopt: the person cancelled.
  virtual std::optional<CMemberChoice> PickMembers(HWND hOwner, const std::string& caption,
                                                   const std::vector<CDirectoryUser>& candidates,
                                                   const CMemberChoice& current) = 0;
};

// A modal dialog: a title field and the candidates to tick, OK and Cancel.
class CQtMemberPicker : public IMemberPicker {
 public:
  std::optional<CMemberChoice> PickMembers(HWND hOwner, const std::string& caption,
                                           const std::vector<CDirectoryUser>& candidates,
                                           const CMemberChoice& current) override;
};
