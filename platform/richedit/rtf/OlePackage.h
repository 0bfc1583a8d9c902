// The OLE1 "Package" layout that word processors use for a file attached to a document: an
// embedded-object header (version 0x0501, format 2, class "Package", empty topic and item) around
// native data holding the file's label, paths and bytes, with an optional Unicode tail for names
// outside ASCII. Pure functions on bytes: every length is checked against what is left, so a
// truncated or lying buffer is rejected with a reason instead of read past its end.
#pragma once

#include <string>
#include <string_view>

namespace rtf {

struct COlePackage {
  std::string szLabel;  // the ANSI fields, as stored
  std::string szSourcePath;
  std::string szTempPath;
  std::string data;          // the file's bytes
  bool bHasUnicode = false;  // the Unicode tail is present
  std::u16string wszCommand;
  std::u16string wszLabel;
  std::u16string wszFileName;
};

struct COle1Object {
  std::string szClass;
  std::string native;
};

// The object header and native data (followed by an empty presentation, as writers emit it).
std::string WriteOle1Object(std::string_view szClass, std::string_view native);
bool ReadOle1Object(std::string_view bytes, COle1Object* pObject, std::string* pError = nullptr);

std::string WritePackageNative(const COlePackage& package);
bool ReadPackageNative(std::string_view native, COlePackage* pPackage,
                       std::string* pError = nullptr);

// Both layers together: the bytes of an \objdata whose \objclass is "Package".
std::string WritePackageObject(const COlePackage& package);
bool ReadPackageObject(std::string_view bytes, COlePackage* pPackage,
                       std::string* pError = nullptr);

// A package for one file: ASCII stand-ins in the ANSI fields, the real names in the Unicode
// tail whenever they are not plain ASCII.
COlePackage MakeFilePackage(std::u16string_view wszFileName, std::u16string_view wszSourcePath,
                            std::string data);

inline constexpr char kPackageClass[] = "Package";

}  // namespace rtf
