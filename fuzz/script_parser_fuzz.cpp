// Fuzzes reading a host script (tewhost --script): the input is a script as any file or standard
// input could hold it. A script is either read whole, its commands bounded and each naming a line
// of the script, or refused with "line N…: why". Any crash, leak, undefined behaviour, unbounded
// expansion or a refusal without its line is a bug.
#include "host/script/ScriptParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool bCondition) {
  if (!bCondition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::string text(reinterpret_cast<const char*>(pData), nSize);
  std::string error;
  const auto commands = ParseScript(text, &error);
  if (!commands) {
    Check(error.starts_with("line "));
    return 0;
  }
  Check(commands->size() <= 200000);
  const int nLines = int(std::count(text.begin(), text.end(), '\n')) + 1;
  for (const CScriptCommand& command : *commands) Check(command.nLine >= 1 && command.nLine <= nLines);
  return 0;
}
