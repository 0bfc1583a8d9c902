// The files the host writes for messages it receives: in the signed-in user's folder, under
// received/ (0700, refused when it is a link or no folder), under names the host makes (a random
// hex name); nothing a peer says chooses where a file goes or what it is called.
#pragma once

#include <string>

// Writes the body's RTF compressed as "<random>.zip" in userFolder/received/ (0600) and returns
// its path, the file an item's Files names. Empty, with the reason, when it cannot be written.
std::string WriteReceivedBody(const std::string& userFolder, const std::string& rtf,
                              std::string* pError);
// Writes an archive as it came ("<random>.zip", 0600) and returns its path; its content is read
// by the plug-in's unpacking, which checks it.
std::string WriteReceivedArchive(const std::string& userFolder, const std::string& archive,
                                 std::string* pError);
