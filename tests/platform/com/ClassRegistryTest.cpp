#include "platform/com/ClassRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "tests/platform/com/CountingUnknown.h"

namespace {

using pvtest::CCountingUnknown;

constexpr CLSID kClassA = GuidLiteral("{7A1F0C2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B}");
constexpr CLSID kClassB = GuidLiteral("{7A1F0C2E-3B4D-4E5F-8A9B-0C1D2E3F4A5C}");
constexpr IID IID_ICreated = GuidLiteral("{11111111-2222-4333-8444-555555555555}");

// A class factory on the test's stack: counts its references and the objects it was asked for.
// Its products are one counting object, handed out through QueryInterface.
class CFakeFactory : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_nRefs; }
  ULONG Release() override {
    if (m_nRefs == 0) ADD_FAILURE() << "factory released too often";
    return m_nRefs ? --m_nRefs : 0;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    ++m_nCreated;
    m_pLastOuter = outer;
    if (m_fnOnCreate) m_fnOnCreate();
    if (outer) return CLASS_E_NOAGGREGATION;
    return m_product.QueryInterface(riid == IID_ICreated ? IID_IUnknown : riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

  ULONG Extra() const { return m_nRefs - 1; }
  int m_nCreated = 0;
  IUnknown* m_pLastOuter = nullptr;
  std::function<void()> m_fnOnCreate;
  CCountingUnknown m_product;

 private:
  ULONG m_nRefs = 1;
};

// Registers factory for clsid as a multiple-use class; the cookie, or 0 when refused.
DWORD Register(REFCLSID clsid, IUnknown* factory) {
  DWORD cookie = 0;
  const HRESULT hr =
      CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  return hr == S_OK ? cookie : 0;
}

TEST(ClassRegistry, RegistrationHoldsAReferenceUntilRevoked) {
  CFakeFactory factory;
  const DWORD cookie = Register(kClassA, &factory);
  ASSERT_NE(cookie, 0u);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(factory.Extra(), 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.Extra(), 0u);
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);  // twice
  EXPECT_EQ(CoRevokeClassObject(0), E_INVALIDARG);       // never given
  EXPECT_EQ(factory.Extra(), 0u);
}

TEST(ClassRegistry, AServedClassCannotBeTakenOver) {
  CFakeFactory first, second;
  const DWORD cookie = Register(kClassA, &first);
  ASSERT_NE(cookie, 0u);
  DWORD other = 123;
  EXPECT_EQ(
      CoRegisterClassObject(kClassA, &second, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &other),
      E_ACCESSDENIED);
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(second.Extra(), 0u);  // the refused factory keeps no reference

  IClassFactory* found = nullptr;
  ASSERT_EQ(CoGetClassObject(kClassA, CLSCTX_ALL, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&found)),
            S_OK);
  EXPECT_EQ(found, &first);
  found->Release();

  // Once revoked, the class is free for another server.
  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  other = Register(kClassA, &second);
  ASSERT_NE(other, 0u);
  EXPECT_NE(other, cookie);
  EXPECT_EQ(CoRevokeClassObject(other), S_OK);
}

TEST(ClassRegistry, GetClassObjectAnswersForRegisteredClassesOnly) {
  void* p = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CoGetClassObject(kClassB, CLSCTX_ALL, nullptr, IID_IClassFactory, &p),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);

  CFakeFactory factory;
  const DWORD cookie = Register(kClassB, &factory);
  ASSERT_NE(cookie, 0u);
  ASSERT_EQ(CoGetClassObject(kClassB, CLSCTX_ALL, nullptr, IID_IUnknown, &p), S_OK);
  EXPECT_EQ(factory.Extra(), 2u);  // the registry's and ours
  static_cast<IUnknown*>(p)->Release();
  EXPECT_EQ(CoGetClassObject(kClassB, CLSCTX_ALL, nullptr, IID_ICreated, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(factory.Extra(), 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CoGetClassObject(kClassB, CLSCTX_ALL, nullptr, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
}

TEST(ClassRegistry, CreateInstanceAsksTheFactory) {
  CFakeFactory factory;
  const DWORD cookie = Register(kClassA, &factory);
  ASSERT_NE(cookie, 0u);
  IUnknown* created = nullptr;
  ASSERT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_INPROC_SERVER, IID_ICreated,
                             reinterpret_cast<void**>(&created)),
            S_OK);
  EXPECT_EQ(created, &factory.m_product);
  EXPECT_EQ(factory.m_nCreated, 1);
  EXPECT_EQ(factory.m_product.Extra(), 1u);
  created->Release();
  EXPECT_EQ(factory.Extra(), 1u);  // the lookup's reference was given back

  CCountingUnknown outer;
  void* p = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CoCreateInstance(kClassA, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory.m_pLastOuter, &outer);
  EXPECT_EQ(p, nullptr);

  EXPECT_EQ(CoCreateInstance(kClassB, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST(ClassRegistry, NullOutPointersAreRefused) {
  CFakeFactory factory;
  EXPECT_EQ(
      CoRegisterClassObject(kClassA, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, nullptr),
      E_POINTER);
  EXPECT_EQ(factory.Extra(), 0u);
  DWORD cookie = 9;
  EXPECT_EQ(
      CoRegisterClassObject(kClassA, nullptr, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
      E_INVALIDARG);
  EXPECT_EQ(CoGetClassObject(kClassA, CLSCTX_ALL, nullptr, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
}

TEST(ClassRegistry, AFactoryMayUseTheRegistryWhileCreating) {
  CFakeFactory outerFactory, innerFactory;
  const DWORD cookieA = Register(kClassA, &outerFactory);
  const DWORD cookieB = Register(kClassB, &innerFactory);
  ASSERT_NE(cookieA, 0u);
  ASSERT_NE(cookieB, 0u);
  // The outer class's factory makes an inner object and then withdraws its own class.
  outerFactory.m_fnOnCreate = [&] {
    IUnknown* inner = nullptr;
    EXPECT_EQ(CoCreateInstance(kClassB, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&inner)),
              S_OK);
    if (inner) inner->Release();
    EXPECT_EQ(CoRevokeClassObject(cookieA), S_OK);
  };
  IUnknown* created = nullptr;
  ASSERT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_ALL, IID_IUnknown,
                             reinterpret_cast<void**>(&created)),
            S_OK);
  created->Release();
  EXPECT_EQ(innerFactory.m_nCreated, 1);
  EXPECT_EQ(outerFactory.Extra(), 0u);
  EXPECT_EQ(CoRevokeClassObject(cookieB), S_OK);
}

TEST(ClassRegistry, ConcurrentRegistrationsGetDistinctCookies) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::vector<CFakeFactory> factories(kThreads);
  std::vector<std::set<DWORD>> cookies(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      CLSID clsid = kClassA;
      clsid.Data1 = 0x10000u + static_cast<uint32_t>(t);
      for (int r = 0; r < kRounds; ++r) {
        const DWORD cookie = Register(clsid, &factories[t]);
        if (cookie == 0 || CoRevokeClassObject(cookie) != S_OK) return;
        cookies[t].insert(cookie);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  std::set<DWORD> all;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(cookies[t].size(), static_cast<std::size_t>(kRounds));
    EXPECT_EQ(factories[t].Extra(), 0u);
    all.insert(cookies[t].begin(), cookies[t].end());
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kRounds));
}

}  // namespace
