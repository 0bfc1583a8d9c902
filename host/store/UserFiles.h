// The folder of the signed-in user's message files, <user folder>/Files/, where the plug-in
// writes the files of the messages the user sends.
#pragma once

#include <string>

// Makes userFolder + "Files" (userFolder ends in '/') when it is missing, private to the user
// (0700). False, with the reason in *pError, when it cannot be made or is a link or no folder.
bool MakeUserFilesFolder(const std::string& userFolder, std::string* pError);
