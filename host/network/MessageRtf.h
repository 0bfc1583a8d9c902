// The RTF bodies the embedded network's members send: a text, a text with an attached file (an
// embedded "Package" object, as editors make for a file) or with a picture (PNG). Texts are
// written in ASCII with \uN escapes, so the document reads the same in any code page.
#pragma once

#include <string>
#include <string_view>

std::string RtfOfText(std::string_view utf8);
// fileName is shown as the attachment's label only.
std::string RtfWithFile(std::string_view utf8, std::string_view fileName, std::string bytes);
std::string RtfWithPicture(std::string_view utf8, std::string_view png, int nWidth, int nHeight);
