// The drop and paste filter of the editors: a shell file list becomes one file object per file
// that exists; any other data is left to the control, which imports it itself.
#pragma once

#include "platform/richedit/RichEditCtrl.h"

#include <string>
#include <string_view>

// The answer to the control's question whether data may be imported. Hovering (fReally false)
// and data without a file list: S_OK, the control decides. Data with a file list: every listed
// file that exists becomes a file object at the selection, in the list's order, and the answer
// is S_FALSE, so that the control imports nothing itself, also when no file was inserted.
HRESULT QueryAcceptData(CRichEditCtrl& ctrl, IDataObject* pDataObject, CLIPFORMAT* pcfFormat,
                        DWORD reco, BOOL fReally, HGLOBAL hMetaPict);

// True when the path names an entry of the file system: a file, a folder or anything else that
// is there. A link counts as itself; it is not followed.
bool FileExists(const char* lpszPath);

// The full path of a listed item: the folder (absolute; one trailing '/' dropped) joined with the
// item's path relative to it. False for an item that is no such relative path: empty, absolute,
// with an empty, "." or ".." part (which also rules out a URI such as "sftp://host/file"), or a
// folder that is not absolute.
bool JoinListedPath(std::string_view folder, std::string_view item, std::string* pPath);
