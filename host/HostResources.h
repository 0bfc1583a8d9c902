// The host's resource module: the source of every dialog template, menu, string, icon, cursor
// and bitmap that the host and its plug-ins show. Plug-ins get it as the handle at offset 80 of
// SelfStatus and pass it on to the window layer, which loads from it by number.
//
// The module serves one folder, read whole when the module is made and kept while it lives:
//
//   dialogs/<id>.ui       dialog templates (Qt Designer forms whose controls carry "controlId")
//   menus/<id>.menu       menu documents (the format platform/ui/dialogs/Menu.h describes)
//   icons/<id>.png        icons (also .ico, .bmp, .xpm: any picture Qt reads)
//   bitmaps/<id>.png      bitmaps (also .bmp, .xpm)
//   cursors/<id>.png      cursor pictures, with their hot spots in cursors/hotspots.txt
//   strings.txt           the string table
//
// strings.txt holds one string a line: the number, a tab, the text in UTF-8. The escapes \n, \r,
// \t and \\ stand for a line feed, a carriage return, a tab and a backslash; no other backslash
// may appear. Empty lines and lines beginning with '#' are skipped. cursors/hotspots.txt holds one
// cursor a line: the number, its hot spot's x and y, separated by white space.
//
// Numbers are 0 to 65535. A file that cannot be read or is malformed (a template or menu that
// does not parse, a picture that does not decode, a string line that breaks the rules above, a
// cursor without a hot spot inside its picture, the same number twice) is reported on standard
// error and in Problems(), and the resource it would have given is missing; the rest is served.
#pragma once

#include "platform/ui/resources/ResourceModule.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class CHostResources final : public HostResourceModule {
 public:
  // Files larger than this are refused; the string table may not hold longer strings.
  static constexpr std::size_t kMaxFileBytes = 4u << 20;
  static constexpr std::size_t kMaxStringBytes = 4096;

  // Reads the folder (with or without its trailing '/'); a folder that does not exist, or none
  // given, gives a module without resources, and a problem saying so.
  explicit CHostResources(const std::string& strFolder);
  CHostResources(const CHostResources&) = delete;
  CHostResources& operator=(const CHostResources&) = delete;
  ~CHostResources() = default;

  bool FindResource(UINT type, UINT id, const BYTE** data, UINT* size) override;
  const char* FindString(UINT id) override;
  bool GetCursorHotSpot(UINT id, POINT* hotSpot) override;

  HRESMODULE Handle() { return this; }
  const std::string& Folder() const { return m_strFolder; }
  // The numbers served of a resource type, ascending; and those of the string table.
  std::vector<UINT> Ids(UINT type) const;
  std::vector<UINT> StringIds() const;
  // What was refused while reading, one line each: "file: why".
  const std::vector<std::string>& Problems() const { return m_problems; }

 private:
  void ReadFolder(UINT type, const char* szFolder);
  void ReadStrings();
  void ReadHotSpots();
  void Report(const std::string& file, const std::string& why);
  // The bytes of a file of the folder that may be absent: empty when it is, and when it cannot be
  // read (which is reported).
  std::string ReadOptionalFile(const std::string& name);

  std::string m_strFolder;
  std::map<UINT, std::map<UINT, std::string>> m_resources;  // type → id → bytes
  std::map<UINT, std::string> m_strings;
  std::map<UINT, POINT> m_hotSpots;
  std::map<UINT, SIZE> m_cursorSizes;  // the pictures' sizes, to check the hot spots
  std::vector<std::string> m_problems;
};

// The resource folder of the running program: share/tewhost/resources/ beside its bin folder, where
// an installed host has it in its prefix and the build tree a link to the source tree's bundle.
// Nothing else is looked at, so that an installed host never reads a source tree that happens to
// be there; a module made from a folder that is not there names it. Empty when the program's own
// path cannot be read.
std::string FindResourceFolder();
