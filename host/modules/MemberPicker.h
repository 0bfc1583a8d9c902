// How the host asks a person which members a discussion has: the discussion editor's dialogs go
// through this one interface, so that the host's window can offer its own picker, a script can
// answer, and a test can record. CQtMemberPicker, the host's member dialog, is the default.
#pragma once

#include "host/dialogs/MemberChoice.h"
#include "host/directory/HostDirectory.h"
#include "kestrum/Handles.h"

#include <optional>
#include <string>
#include <vector>

class IMemberPicker {
 public:
  virtual ~IMemberPicker() = default;
  // Lets a person choose among candidates, starting from current. nullopt: the person cancelled.
  virtual std::optional<CMemberChoice> PickMembers(HWND hOwner, const std::string& caption,
                                                   const std::vector<CDirectoryUser>& candidates,
                                                   const CMemberChoice& current) = 0;
};

// The host's member dialog (host/dialogs/MemberDialog.h), modal, with the host's face pictures.
// It edits when current names members or a title, and makes a new discussion otherwise. hOwner
// owns the dialog when it is a live widget; anything else is no owner.
class CQtMemberPicker : public IMemberPicker {
 public:
  std::optional<CMemberChoice> PickMembers(HWND hOwner, const std::string& caption,
                                           const std::vector<CDirectoryUser>& candidates,
                                           const CMemberChoice& current) override;
};
