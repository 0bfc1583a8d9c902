#include "platform/com/CmdTarget.h"

#include <gtest/gtest.h>

#include "platform/com/Assert.h"
#include "platform/com/ComPtr.h"
#include "tests/platform/com/CountingUnknown.h"

namespace {

using pvtest::CCountingUnknown;

struct IFoo : IUnknown {
  virtual int Foo() = 0;

 protected:
  ~IFoo() = default;
};
constexpr IID IID_IFoo = GuidLiteral("{A0000001-0000-4000-8000-000000000001}");

struct IBar : IUnknown {
  virtual int Bar() = 0;

 protected:
  ~IBar() = default;
};
constexpr IID IID_IBar = GuidLiteral("{A0000001-0000-4000-8000-000000000002}");

struct IBaz : IUnknown {
  virtual int Baz() = 0;

 protected:
  ~IBaz() = default;
};
constexpr IID IID_IBaz = GuidLiteral("{A0000001-0000-4000-8000-000000000003}");
constexpr IID IID_IHooked = GuidLiteral("{A0000001-0000-4000-8000-000000000004}");

// An object with two interfaces; counts how often it is destroyed.
class CWidget : public CCmdTarget {
 public:
  explicit CWidget(int* pDestroyed = nullptr) : m_pDestroyed(pDestroyed) {}
  ~CWidget() override {
    if (m_pDestroyed) ++*m_pDestroyed;
  }

  class XFoo : public CInterfacePart<CWidget, IFoo> {
   public:
    using CInterfacePart::CInterfacePart;
    int Foo() override { return 1; }
  } m_xFoo{this};
  class XBar : public CInterfacePart<CWidget, IBar> {
   public:
    using CInterfacePart::CInterfacePart;
    int Bar() override { return 2; }
  } m_xBar{this};

  DECLARE_INTERFACE_MAP()

 private:
  int* m_pDestroyed;
};

BEGIN_INTERFACE_MAP(CWidget, CCmdTarget)
INTERFACE_PART(IID_IFoo, m_xFoo)
INTERFACE_PART(IID_IBar, m_xBar)
END_INTERFACE_MAP()

// Adds an interface in front of its base's.
class CFancyWidget : public CWidget {
 public:
  using CWidget::CWidget;
  class XBaz : public CInterfacePart<CFancyWidget, IBaz> {
   public:
    using CInterfacePart::CInterfacePart;
    int Baz() override { return 3; }
  } m_xBaz{this};

  DECLARE_INTERFACE_MAP()
};

BEGIN_INTERFACE_MAP(CFancyWidget, CWidget)
INTERFACE_PART(IID_IBaz, m_xBaz)
END_INTERFACE_MAP()

// Adds no interface of its own.
class CPlainWidget : public CWidget {
 public:
  using CWidget::CWidget;
  DECLARE_INTERFACE_MAP()
};

BEGIN_INTERFACE_MAP(CPlainWidget, CWidget)
END_INTERFACE_MAP()

// Answers one interface through another object, and can take over IFoo.
class CHookedWidget : public CWidget {
 public:
  explicit CHookedWidget(IUnknown* pOther) : m_pOther(pOther) {}
  IUnknown* GetInterfaceHook(REFIID riid) override {
    if (riid == IID_IHooked || (m_bTakeFoo && riid == IID_IFoo)) return m_pOther;
    return nullptr;
  }
  bool m_bTakeFoo = false;

 private:
  IUnknown* m_pOther;
};

// Lives on the stack: its final release is recorded instead of deleting.
class CStackWidget : public CWidget {
 public:
  void OnFinalRelease() override { ++m_nFinalReleases; }
  int m_nFinalReleases = 0;
};

template <class T>
T* Query(IUnknown* from, REFIID riid) {
  void* p = nullptr;
  return from->QueryInterface(riid, &p) == S_OK ? static_cast<T*>(p) : nullptr;
}

TEST(CmdTarget, InterfacesShareOneCount) {
  int destroyed = 0;
  auto* w = new CWidget(&destroyed);
  EXPECT_EQ(w->RefCount(), 1u);
  IFoo* foo = Query<IFoo>(&w->m_xFoo, IID_IFoo);
  ASSERT_NE(foo, nullptr);
  EXPECT_EQ(foo->Foo(), 1);
  IBar* bar = Query<IBar>(foo, IID_IBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Bar(), 2);
  EXPECT_EQ(w->RefCount(), 3u);
  EXPECT_EQ(bar->AddRef(), 4u);
  EXPECT_EQ(foo->Release(), 3u);
  EXPECT_EQ(bar->Release(), 2u);
  EXPECT_EQ(bar->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(w->ExternalRelease(), 0u);  // the maker's reference
  EXPECT_EQ(destroyed, 1);
}

TEST(CmdTarget, UnknownIsTheSamePointerFromEveryInterface) {
  CStackWidget w;
  IUnknown* fromFoo = Query<IUnknown>(&w.m_xFoo, IID_IUnknown);
  IUnknown* fromBar = Query<IUnknown>(&w.m_xBar, IID_IUnknown);
  EXPECT_EQ(fromFoo, fromBar);
  EXPECT_EQ(fromFoo, static_cast<IUnknown*>(&w.m_xFoo));  // the first interface of the table
  fromFoo->Release();
  fromBar->Release();
  EXPECT_EQ(w.RefCount(), 1u);
}

TEST(CmdTarget, DerivedTablesComeFirst) {
  CFancyWidget* fancy = new CFancyWidget;
  IBaz* baz = Query<IBaz>(&fancy->m_xFoo, IID_IBaz);
  ASSERT_NE(baz, nullptr);
  EXPECT_EQ(baz->Baz(), 3);
  EXPECT_EQ(Query<IBar>(baz, IID_IBar), static_cast<IBar*>(&fancy->m_xBar));  // from the base
  // Identity is the first interface of the most derived table.
  EXPECT_EQ(fancy->GetInterface(IID_IUnknown), static_cast<IUnknown*>(&fancy->m_xBaz));
  EXPECT_EQ(fancy->RefCount(), 3u);
  baz->Release();
  fancy->m_xBar.Release();
  fancy->ExternalRelease();

  // A derived class with an empty table keeps the identity of its base.
  CPlainWidget* plain = new CPlainWidget;
  EXPECT_EQ(plain->GetInterface(IID_IUnknown), static_cast<IUnknown*>(&plain->m_xFoo));
  EXPECT_EQ(plain->GetInterface(IID_IBar), static_cast<IUnknown*>(&plain->m_xBar));
  EXPECT_EQ(plain->RefCount(), 1u);  // GetInterface gives no reference
  plain->ExternalRelease();
}

TEST(CmdTarget, QueryForAMissingInterface) {
  CStackWidget w;
  void* p = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(w.ExternalQueryInterface(IID_IBaz, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(w.m_xFoo.QueryInterface(IID_IBaz, nullptr), E_POINTER);
  EXPECT_EQ(w.RefCount(), 1u);
}

TEST(CmdTarget, TheHookIsAskedFirst) {
  CCountingUnknown other;
  auto* w = new CHookedWidget(&other);
  IUnknown* hooked = Query<IUnknown>(&w->m_xFoo, IID_IHooked);
  EXPECT_EQ(hooked, &other);
  EXPECT_EQ(other.Extra(), 1u);  // the reference went to the hooked object
  EXPECT_EQ(w->RefCount(), 1u);
  hooked->Release();

  EXPECT_EQ(w->GetInterface(IID_IFoo), static_cast<IUnknown*>(&w->m_xFoo));
  w->m_bTakeFoo = true;
  EXPECT_EQ(w->GetInterface(IID_IFoo), &other);
  w->ExternalRelease();
  EXPECT_EQ(other.Extra(), 0u);
}

TEST(CmdTarget, FinalReleaseRunsOnceAtZero) {
  CStackWidget w;
  w.ExternalAddRef();
  EXPECT_EQ(w.ExternalRelease(), 1u);
  EXPECT_EQ(w.m_nFinalReleases, 0);
  EXPECT_EQ(w.ExternalRelease(), 0u);
  EXPECT_EQ(w.m_nFinalReleases, 1);
  EXPECT_EQ(w.RefCount(), 0u);
#if PV_ASSERTS_ON
  // A release too many is the caller's fault: where checks are on, it stops the program there.
  EXPECT_DEATH(w.ExternalRelease(), "Release without a reference");
  EXPECT_DEATH(w.m_xBar.Release(), "Release without a reference");  // through an interface
#else
  // Elsewhere it neither wraps the count nor releases again.
  EXPECT_EQ(w.ExternalRelease(), 0u);
  EXPECT_EQ(w.m_nFinalReleases, 1);
  EXPECT_EQ(w.RefCount(), 0u);
#endif
}

// Takes and drops a reference to itself while being destroyed, as teardown code that hands
// its own interface to a helper does.
class CSelfReferencingWidget : public CWidget {
 public:
  using CWidget::CWidget;
  ~CSelfReferencingWidget() override {
    ComPtr<IFoo> self(&m_xFoo);
    EXPECT_EQ(self->Foo(), 1);
  }
};

TEST(CmdTarget, TeardownMayReferenceTheObjectWithoutASecondDelete) {
  int destroyed = 0;
  auto* w = new CSelfReferencingWidget(&destroyed);
  w->ExternalRelease();
  EXPECT_EQ(destroyed, 1);  // AddressSanitizer reports a second delete
}

TEST(CmdTarget, TheBaseHasAnEmptyTable) {
  const CCmdTarget::InterfaceMap* map = CCmdTarget::ThisInterfaceMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->base, nullptr);
  ASSERT_NE(map->entries, nullptr);
  EXPECT_EQ(map->entries[0].piid, nullptr);

  CStackWidget w;
  EXPECT_EQ(CWidget::ThisInterfaceMap()->base(), map);
  EXPECT_EQ(w.GetInterfaceMap(), CWidget::ThisInterfaceMap());
}

TEST(CmdTarget, ABareTargetAnswersNothing) {
  class CBare : public CCmdTarget {
   public:
    void OnFinalRelease() override {}
  } bare;
  void* p = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(bare.GetInterface(IID_IUnknown), nullptr);
  EXPECT_EQ(bare.ExternalQueryInterface(IID_IUnknown, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
}

}  // namespace
