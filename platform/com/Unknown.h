// The root interface and the class-factory interface.
//
// Interfaces are abstract classes of pure virtual functions in the slot order the contract fixes.
// They have no virtual destructor (that would add slots); the protected destructor keeps anyone
// from deleting an object through an interface pointer: objects go away through Release.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;  // slot 0
  virtual ULONG AddRef() = 0;                                   // slot 1
  virtual ULONG Release() = 0;                                  // slot 2

 protected:
  ~IUnknown() = default;
};
inline constexpr IID IID_IUnknown = GuidLiteral("{00000000-0000-0000-C000-000000000046}");

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;  // slot 3
  virtual HRESULT LockServer(BOOL lock) = 0;                                     // slot 4

 protected:
  ~IClassFactory() = default;
};
inline constexpr IID IID_IClassFactory = GuidLiteral("{00000001-0000-0000-C000-000000000046}");

// Class contexts and registration flags of the class registry.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_ALL = 0x17;
inline constexpr DWORD REGCLS_SINGLEUSE = 0;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;
