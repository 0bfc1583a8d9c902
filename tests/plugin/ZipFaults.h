// A seam in the file layer for the send tests: the message file as Zip leaves it, broken when a
// test asks. The test binary defines Zip itself; the plug-in's code, linked into the binary,
// calls this one, which hands every call on to the library's.
#pragma once

namespace pvtest {

// The next Zip that succeeds leaves in its archive's place a named pipe, no regular file: the
// finished message file cannot be read back.
void BreakNextZippedFile();

}  // namespace pvtest
