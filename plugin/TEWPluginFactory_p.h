// The class factory of CTEWPlugin: one static instance for the life of the module.
#pragma once

#include "platform/com/Unknown.h"

#include <atomic>

class CTEWPluginFactory final : public IClassFactory {
 public:
  CTEWPluginFactory() = default;
  CTEWPluginFactory(const CTEWPluginFactory&) = delete;
  CTEWPluginFactory& operator=(const CTEWPluginFactory&) = delete;
  ~CTEWPluginFactory() = default;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // The factory is static: references are counted for the callers' sake, but the last release
  // does not destroy it and does not keep the module loaded (LockServer does that).
  ULONG AddRef() override;
  ULONG Release() override;
  // A new plug-in object per request; aggregation is refused.
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
  // Counts in the module's locks. E_UNEXPECTED for an unlock without a lock of this factory's
  // (the plug-in objects' own locks are not the caller's to release).
  HRESULT LockServer(BOOL lock) override;

  const CLSID& GetClassId() const;

  // Files the factory with the process's class registry, and takes it out again.
  HRESULT Register();
  void Revoke();
  // Writes the registration file through which a host finds the class. TRUE when written.
  BOOL UpdateRegistry();

 private:
  std::atomic<ULONG> m_nRef{1};
  std::atomic<LONG> m_nServerLocks{0};  // the LockServer(TRUE) calls not yet undone
  DWORD m_dwCookie = 0;
  bool m_bRegistered = false;
};
