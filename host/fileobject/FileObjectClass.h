// The file object's class in the process's class registry: editors create file objects by
// CLSID_FileObject, and RTF readers find the class by the name its objects carry ("Package").
#pragma once

#include "platform/com/Unknown.h"

// Files the class factory under CLSID_FileObject with the ProgID "Package" and its user type
// name. S_OK when filed (or already filed by an earlier call); the registry's failure otherwise,
// and then nothing is filed.
HRESULT RegisterFileObjectClass();
// Takes the class out of the registry again; nothing when it is not filed.
void RevokeFileObjectClass();

// The factory itself (one for the process), for callers that want to create objects directly.
IClassFactory* GetFileObjectFactory();

// The name the class is known by in documents, and the name users see for it.
inline constexpr char16_t kFileObjectProgId[] = u"Package";
inline constexpr char16_t kFileObjectTypeName[] = u"Attached file";
