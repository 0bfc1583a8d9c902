// The menu document of an RT_MENU resource, read into a tree of entries. The format is described
// in platform/ui/dialogs/Menu.h; CMenu::LoadMenu builds its pop-ups from the tree, and the host's resource
// module reads every menu of its bundle with the same parser, so that a document either module
// accepts is one the other accepts too.
#pragma once

#include "platform/ui/kernel/UiTypes.h"

#include <string>
#include <vector>

// Documents larger than this are refused: a menu is a few hundred bytes.
inline constexpr UINT kMaxMenuDocumentBytes = 256 * 1024;
// Pop-ups nested deeper than this, more entries than this in one document, or longer texts make
// the document malformed.
inline constexpr int kMaxMenuDepth = 8;
inline constexpr int kMaxMenuEntries = 1024;
inline constexpr int kMaxMenuTextBytes = 256;

struct CMenuEntry {
  enum class EKind { Item, Separator, Popup };
  EKind eKind = EKind::Item;
  UINT nID = 0;                      // items: the command
  std::string strText;               // items and pop-ups, UTF-8, '&' before the mnemonic
  UINT nFlags = 0;                   // MF_GRAYED, MF_DISABLED, MF_CHECKED
  std::vector<CMenuEntry> children;  // pop-ups: their entries in order
};

// Reads a document. On success pEntries holds the top level (the menu bar's entries) in order;
// on failure it is empty, pError (if given) says what and where, and the result is false.
PV_UI_API bool ParseMenuDocument(const BYTE* pData, UINT nSize, std::vector<CMenuEntry>* pEntries,
                                 std::string* pError = nullptr);
