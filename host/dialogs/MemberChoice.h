// What a person chose in a member dialog: the members of a discussion and its title.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CMemberChoice {
  std::string title;             // empty: the host names the discussion by its members
  std::vector<int32_t> members;  // the chosen users, the signed-in user not among them
};
