// The host's file object: an attached file inside a rich-text editor, one embedded object that
// holds the file's name and bytes. Editors make it by its class id and recognise it by
// IFileObject.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

inline constexpr CLSID CLSID_FileObject = GuidLiteral("{C69996ED-ED20-44D5-8626-5562893A420D}");

struct IFileObject : IUnknown {
  // Loads the file (a zero-terminated path in the system code page) into the object.
  virtual HRESULT LoadFile(const char* lpszPath) = 0;  // 3
  virtual HRESULT Reserved4() = 0;                     // 4: not used by editors
  virtual HRESULT Reserved5() = 0;                     // 5: not used by editors
  // The size in bytes of the file the object holds.
  virtual HRESULT GetFileSize(LONG* pnSize) = 0;  // 6

 protected:
  ~IFileObject() = default;
};
inline constexpr IID IID_IFileObject = GuidLiteral("{60B125C8-FE3D-4F0E-85D8-43C9CE220D20}");

// The verb that loads a path (the path pointer in the message record's wParam) when an editor
// does not use IFileObject.
inline constexpr LONG kFileObjectVerbLoad = 1000;
