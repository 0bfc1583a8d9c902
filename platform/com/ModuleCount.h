// The count of live objects and locks of one module (a plug-in library, the host): the module
// may be unloaded only while both are zero. Each module owns one instance.
#pragma once

#include "platform/com/Assert.h"
#include "platform/com/ComTypes.h"

#include <atomic>

class PV_COM_API CModuleCount {
 public:
  void ObjectCreated() { ++m_nObjects; }
  // Below zero is a destruction or an unlock that never had its creation or lock.
  void ObjectDestroyed() {
    [[maybe_unused]] const LONG nLeft = --m_nObjects;
    PV_ASSERT(nLeft >= 0 && "an object destroyed that was never counted");
  }
  void Lock() { ++m_nLocks; }
  void Unlock() {
    [[maybe_unused]] const LONG nLeft = --m_nLocks;
    PV_ASSERT(nLeft >= 0 && "an unlock without its lock");
  }

  LONG Objects() const { return m_nObjects.load(); }
  LONG Locks() const { return m_nLocks.load(); }
  bool CanUnload() const { return m_nObjects.load() == 0 && m_nLocks.load() == 0; }

 private:
  std::atomic<LONG> m_nObjects{0};
  std::atomic<LONG> m_nLocks{0};
};
