// A fake interface object for ownership tests: it lives on the test's stack, counts its
// references and fails the test when released more often than it was referenced.
#pragma once

#include <gtest/gtest.h>

#include "platform/com/Unknown.h"

namespace pvtest {

class CCountingUnknown : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_nRefs; }
  ULONG Release() override {
    if (m_nRefs == 0) {
      ADD_FAILURE() << "Release without a reference";
      return 0;
    }
    return --m_nRefs;
  }

  // References held by others than the test, which owns the first one.
  ULONG Extra() const { return m_nRefs - 1; }

 private:
  ULONG m_nRefs = 1;
};

}  // namespace pvtest
