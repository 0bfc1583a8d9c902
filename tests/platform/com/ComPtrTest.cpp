#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>

#include "platform/com/ModuleCount.h"
#include "tests/platform/com/CountingUnknown.h"

namespace {

using pvtest::CCountingUnknown;

constexpr IID IID_INothing = GuidLiteral("{B0000001-0000-4000-8000-000000000001}");

TEST(ComPtr, HoldsOneReferenceForItsLifetime) {
  CCountingUnknown obj;
  {
    ComPtr<IUnknown> p(&obj);
    EXPECT_EQ(obj.Extra(), 1u);
    ComPtr<IUnknown> copy = p;
    EXPECT_EQ(obj.Extra(), 2u);
    ComPtr<IUnknown> moved = std::move(copy);
    EXPECT_EQ(obj.Extra(), 2u);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(moved == p);
    moved = p;  // the same object again: no reference gained or lost
    EXPECT_EQ(obj.Extra(), 2u);
    moved = moved;
    EXPECT_EQ(obj.Extra(), 2u);
    moved = nullptr;
    EXPECT_EQ(obj.Extra(), 1u);
  }
  EXPECT_EQ(obj.Extra(), 0u);
}

TEST(ComPtr, AdoptAndDetachTransferAReference) {
  CCountingUnknown obj;
  obj.AddRef();  // a reference the caller already owns
  ComPtr<IUnknown> p = ComPtr<IUnknown>::Adopt(&obj);
  EXPECT_EQ(obj.Extra(), 1u);
  IUnknown* raw = p.Detach();
  EXPECT_EQ(raw, &obj);
  EXPECT_FALSE(p);
  EXPECT_EQ(obj.Extra(), 1u);
  raw->Release();
}

TEST(ComPtr, PutReleasesWhatItHeldBeforeTheCalleeFillsIt) {
  CCountingUnknown first, second;
  ComPtr<IUnknown> p(&first);
  ASSERT_EQ(second.QueryInterface(IID_IUnknown, p.PutVoid()), S_OK);
  EXPECT_EQ(first.Extra(), 0u);
  EXPECT_EQ(second.Extra(), 1u);
  EXPECT_EQ(p.Get(), &second);
  p.Reset();
  EXPECT_EQ(second.Extra(), 0u);
  p.Reset();  // resetting an empty pointer is harmless
}

TEST(ComPtr, QueryAsksTheSource) {
  CCountingUnknown obj;
  ComPtr<IUnknown> found = ComPtr<IUnknown>::Query(&obj, IID_IUnknown);
  EXPECT_EQ(found.Get(), &obj);
  EXPECT_EQ(obj.Extra(), 1u);
  EXPECT_FALSE(ComPtr<IUnknown>::Query(&obj, IID_INothing));
  EXPECT_FALSE(ComPtr<IUnknown>::Query(nullptr, IID_IUnknown));
  EXPECT_EQ(obj.Extra(), 1u);
}

TEST(ModuleCount, UnloadsOnlyWithNoObjectsAndNoLocks) {
  CModuleCount module;
  EXPECT_TRUE(module.CanUnload());
  module.ObjectCreated();
  module.Lock();
  EXPECT_FALSE(module.CanUnload());
  module.ObjectDestroyed();
  EXPECT_EQ(module.Objects(), 0);
  EXPECT_EQ(module.Locks(), 1);
  EXPECT_FALSE(module.CanUnload());
  module.Unlock();
  EXPECT_TRUE(module.CanUnload());
#if PV_ASSERTS_ON
  // A count taken below zero is a caller's fault, stopped where checks are on.
  EXPECT_DEATH(module.ObjectDestroyed(), "never counted");
  EXPECT_DEATH(module.Unlock(), "without its lock");
#endif
}

}  // namespace
