// A data object over what the clipboard or a drop offers (a QMimeData): the callback reads
// pasted and dropped data through it in the formats the editors ask for. The data is copied when
// the object is made, so the object may outlive the QMimeData.
//
// Formats: CF_TEXT (UTF-8, the system code page here), CF_UNICODETEXT, "Rich Text Format" (from
// text/rtf or application/rtf) and "Shell IDList Array" (from text/uri-list or
// x-special/gnome-copied-files, in the layout of ShellFileList.h); each zero-terminated where it
// is a text, in global memory only, the whole of the data (lindex -1) in content aspect.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/richedit/ole/OleObjects.h"

#include <QByteArray>
#include <QString>

class QMimeData;

namespace richedit {

// The MIME types the control reads rich text and file lists from.
inline constexpr char kMimeRtf[] = "text/rtf";
inline constexpr char kMimeRtfApplication[] = "application/rtf";
inline constexpr char kMimeUriList[] = "text/uri-list";
inline constexpr char kMimeGnomeCopiedFiles[] = "x-special/gnome-copied-files";

// The RTF the data carries, or empty.
QByteArray RtfOfMimeData(const QMimeData* pData);
// Whether the data lists files (a URI list or the file manager's copied files).
bool HasFileList(const QMimeData* pData);
// The block of ShellFileList.h for the files the data lists, or empty.
QByteArray FileListBlockOfMimeData(const QMimeData* pData);

// A new data object (one reference, the caller's) over a copy of the data; null for null data.
ComPtr<IDataObject> CreateMimeDataObject(const QMimeData* pData);
// The same, reading each format only when it is first asked for (and once): for a drag's every
// move, which the owner mostly answers without reading the data, where data from another program
// is a round trip to it. Once the QMimeData is gone it gives what was read and no other format.
ComPtr<IDataObject> CreateMimeDataObjectOnDemand(const QMimeData* pData);

// The numbers of the named formats, registered once.
CLIPFORMAT RtfClipboardFormat();
CLIPFORMAT ShellIdListClipboardFormat();

}  // namespace richedit
