#include "common/ListenerList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// An object that receives events and writes each call as "name.Method(args)". Its guard lives
// in an optional so that a test can end the guard's life while its bytes stay readable, as they
// do for an object whose storage outlives it.
class CTarget {
 public:
  CTarget(std::string name, Calls* pCalls) : m_name(std::move(name)), m_pCalls(pCalls) {
    m_guard.emplace();
  }

  void OnPair(int a, int b) { Log("OnPair", std::to_string(a) + "," + std::to_string(b)); }
  void OnOther(int a, int b) { Log("OnOther", std::to_string(a) + "," + std::to_string(b)); }

  const CLivenessGuard* Guard() const { return &*m_guard; }
  void Die() { m_guard.reset(); }

 private:
  void Log(const char* method, const std::string& args) {
    m_pCalls->push_back(m_name + "." + method + "(" + args + ")");
  }

  std::string m_name;
  Calls* m_pCalls;
  std::optional<CLivenessGuard> m_guard;
};

using PairList = CListenerList<int, int>;

TEST(LivenessGuardTest, SixteenEqualNonZeroBytesWhileAliveAndZerosAfterwards) {
  alignas(CLivenessGuard) unsigned char storage[sizeof(CLivenessGuard)];
  auto* pGuard = new (storage) CLivenessGuard;
  EXPECT_TRUE(pGuard->IsAlive());
  EXPECT_NE(storage[0], 0);
  for (unsigned char b : storage) EXPECT_EQ(b, storage[0]);

  pGuard->~CLivenessGuard();
  for (unsigned char b : storage) EXPECT_EQ(b, 0);
  EXPECT_FALSE(reinterpret_cast<const CLivenessGuard*>(storage)->IsAlive());
}

TEST(LivenessGuardTest, OnlyTheWholePatternIsAlive) {
  alignas(CLivenessGuard) unsigned char storage[sizeof(CLivenessGuard)];
  auto* pGuard = new (storage) CLivenessGuard;
  storage[15] = 0;  // one stray byte, as a half-overwritten object would leave
  EXPECT_FALSE(pGuard->IsAlive());
  pGuard->~CLivenessGuard();
}

TEST(ListenerListTest, CallsEveryListenerNewestFirstWithTheArguments) {
  Calls calls;
  CTarget a("a", &calls), b("b", &calls), c("c", &calls);
  PairList list;
  list.Fire(1, 2);  // nobody there: nothing happens
  EXPECT_TRUE(calls.empty());

  ASSERT_TRUE(list.Subscribe(&a, &CTarget::OnPair, a.Guard()));
  ASSERT_TRUE(list.Subscribe(&b, &CTarget::OnOther, b.Guard()));
  ASSERT_TRUE(list.Subscribe(&c, &CTarget::OnPair, c.Guard()));
  list.Fire(7, -3);
  EXPECT_EQ(calls, (Calls{"c.OnPair(7,-3)", "b.OnOther(7,-3)", "a.OnPair(7,-3)"}));
}

TEST(ListenerListTest, IncompleteMemberListenersAreRefused) {
  Calls calls;
  CTarget a("a", &calls);
  PairList list;
  EXPECT_FALSE(list.Subscribe(&a, &CTarget::OnPair, nullptr));
  EXPECT_FALSE(list.Subscribe(static_cast<CTarget*>(nullptr), &CTarget::OnPair, a.Guard()));
  EXPECT_FALSE(list.Subscribe(&a, nullptr, a.Guard()));
  list.Subscribe(std::unique_ptr<PairList::Listener>());
  EXPECT_TRUE(list.IsEmpty());
}

// Listeners named by position, newest first; the dead ones have had their guards cleared.
struct DeadCase {
  const char* name;
  std::vector<bool> dead;  // per listener, head first
};
void PrintTo(const DeadCase& tc, std::ostream* os) {
  *os << tc.name;
}

class DeadListenerTest : public testing::TestWithParam<DeadCase> {};

TEST_P(DeadListenerTest, DeadListenersAreSkippedAndGoneAfterOneEvent) {
  const DeadCase& tc = GetParam();
  Calls calls;
  std::vector<std::unique_ptr<CTarget>> targets;
  PairList list;
  // Subscribed in reverse so that targets[0] is the head.
  for (std::size_t i = 0; i < tc.dead.size(); ++i)
    targets.push_back(std::make_unique<CTarget>("t" + std::to_string(i), &calls));
  for (std::size_t i = tc.dead.size(); i-- > 0;)
    list.Subscribe(targets[i].get(), &CTarget::OnPair, targets[i]->Guard());
  Calls expected;
  for (std::size_t i = 0; i < tc.dead.size(); ++i) {
    if (tc.dead[i])
      targets[i]->Die();
    else
      expected.push_back("t" + std::to_string(i) + ".OnPair(1,2)");
  }

  list.Fire(1, 2);
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(list.Count(), expected.size());

  calls.clear();
  list.Fire(1, 2);  // the survivors are still linked in order
  EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, DeadListenerTest,
                         testing::Values(DeadCase{"head", {true, false, false}},
                                         DeadCase{"two_at_head", {true, true, false}},
                                         DeadCase{"middle", {false, true, false}},
                                         DeadCase{"two_in_the_middle", {false, true, true, false}},
                                         DeadCase{"tail", {false, false, true}},
                                         DeadCase{"alternate", {true, false, true, false, true}},
                                         DeadCase{"all", {true, true, true}}),
                         [](const testing::TestParamInfo<DeadCase>& info) {
                           return info.param.name;
                         });

TEST(ListenerListTest, UnsubscribeRemovesOnlyTheFirstMatch) {
  Calls calls;
  CTarget a("a", &calls), b("b", &calls);
  PairList list;
  list.Subscribe(&a, &CTarget::OnPair, a.Guard());
  list.Subscribe(&a, &CTarget::OnOther, a.Guard());
  list.Subscribe(&b, &CTarget::OnPair, b.Guard());
  list.Subscribe(&a, &CTarget::OnPair, a.Guard());  // head

  // By method: the newest a.OnPair goes; the older one further down stays.
  EXPECT_TRUE(list.Unsubscribe(&a, &CTarget::OnPair));
  list.Fire(0, 0);
  EXPECT_EQ(calls, (Calls{"b.OnPair(0,0)", "a.OnOther(0,0)", "a.OnPair(0,0)"}));

  // Without a method: only a's first listener, a.OnOther.
  calls.clear();
  EXPECT_TRUE(list.Unsubscribe(&a));
  list.Fire(0, 0);
  EXPECT_EQ(calls, (Calls{"b.OnPair(0,0)", "a.OnPair(0,0)"}));

  // Nothing matches: nothing goes.
  EXPECT_FALSE(list.Unsubscribe(&b, &CTarget::OnOther));
  EXPECT_FALSE(list.Unsubscribe(static_cast<const void*>(&calls)));
  EXPECT_EQ(list.Count(), 2u);
}

// A listener that counts its calls and its destruction, to see the list free what it owns.
class CCountingListener : public CListener<int, int> {
 public:
  CCountingListener(int* pCalls, int* pFreed, bool bStay)
      : m_pCalls(pCalls), m_pFreed(pFreed), m_bStay(bStay) {}
  ~CCountingListener() override { ++*m_pFreed; }
  bool Invoke(int, int) override {
    ++*m_pCalls;
    return m_bStay;
  }
  bool Matches(const void* pTarget, const CMethodKey&) const override { return pTarget == this; }

 private:
  int* m_pCalls;
  int* m_pFreed;
  bool m_bStay;
};

TEST(ListenerListTest, FreesListenersItDropsRemovesAndHoldsAtTheEnd) {
  int nCalls = 0, nFreed = 0;
  {
    PairList list;
    list.Subscribe(std::make_unique<CCountingListener>(&nCalls, &nFreed, true));
    auto pRemoved = std::make_unique<CCountingListener>(&nCalls, &nFreed, true);
    const void* pRemovedKey = pRemoved.get();
    list.Subscribe(std::move(pRemoved));
    list.Subscribe(std::make_unique<CCountingListener>(&nCalls, &nFreed, false));

    list.Fire(0, 0);
    EXPECT_EQ(nCalls, 3);
    EXPECT_EQ(nFreed, 1);  // the one that asked to go
    EXPECT_TRUE(list.Unsubscribe(pRemovedKey));
    EXPECT_EQ(nFreed, 2);
  }
  EXPECT_EQ(nFreed, 3);  // the last one, with the list
}

// Throws from its handler while armed.
class CThrowingTarget {
 public:
  explicit CThrowingTarget(Calls* pCalls) : m_pCalls(pCalls) {}
  void OnPair(int, int) {
    if (m_bArmed) throw std::runtime_error("listener failed");
    m_pCalls->push_back("thrower");
  }
  bool m_bArmed = true;
  CLivenessGuard m_guard;

 private:
  Calls* m_pCalls;
};

TEST(ListenerListTest, AnExceptionFromAListenerReachesTheCallerAndLeavesTheListUsable) {
  Calls calls;
  CTarget older("older", &calls);
  CThrowingTarget thrower(&calls);
  PairList list;
  list.Subscribe(&older, &CTarget::OnPair, older.Guard());
  list.Subscribe(&thrower, &CThrowingTarget::OnPair, &thrower.m_guard);

  EXPECT_THROW(list.Fire(1, 1), std::runtime_error);
  EXPECT_TRUE(calls.empty());  // delivery stopped at the thrower

  // The lock was released: another thread can take it. (The lock is recursive, so this thread
  // could take it again even if it had been left held.)
  CTarget late("late", &calls);
  std::promise<void> subscribed;
  std::future<void> done = subscribed.get_future();
  std::thread([&list, &late, promise = std::move(subscribed)]() mutable {
    list.Subscribe(&late, &CTarget::OnPair, late.Guard());
    promise.set_value();
  }).detach();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the list's lock was left held";

  // Nothing was lost or unlinked by the failed event.
  thrower.m_bArmed = false;
  list.Fire(2, 3);
  EXPECT_EQ(calls, (Calls{"late.OnPair(2,3)", "thrower", "older.OnPair(2,3)"}));
}

// Fires its own list again from inside its handler, once.
class CReenteringTarget {
 public:
  CReenteringTarget(PairList* pList, Calls* pCalls) : m_pList(pList), m_pCalls(pCalls) {}
  void OnPair(int a, int) {
    m_pCalls->push_back("depth " + std::to_string(a));
    if (a == 0) m_pList->Fire(1, 0);
  }
  CLivenessGuard m_guard;

 private:
  PairList* m_pList;
  Calls* m_pCalls;
};

TEST(ListenerListTest, AHandlerMayFireTheListAgainOnTheSameThread) {
  Calls calls;
  PairList list;
  CReenteringTarget target(&list, &calls);
  list.Subscribe(&target, &CReenteringTarget::OnPair, &target.m_guard);
  list.Fire(0, 0);
  EXPECT_EQ(calls, (Calls{"depth 0", "depth 1"}));
}

// The argument lists the system's events use.
class CShapes {
 public:
  void OnNone() { calls.push_back("none"); }
  void OnVariant(const void* p) { seen = p; }
  void OnThree(int a, void* p, int c) {
    calls.push_back(std::to_string(a) + "," + std::to_string(c));
    seen = p;
  }
  Calls calls;
  const void* seen = nullptr;
  CLivenessGuard m_guard;
};

TEST(ListenerListTest, ListsOfNoneOneAndThreeArgumentsPassPointersThrough) {
  CShapes shapes;
  int value = 0;
  CListenerList<> none;
  CListenerList<const void*> one;
  CListenerList<int, void*, int> three;
  none.Subscribe(&shapes, &CShapes::OnNone, &shapes.m_guard);
  one.Subscribe(&shapes, &CShapes::OnVariant, &shapes.m_guard);
  three.Subscribe(&shapes, &CShapes::OnThree, &shapes.m_guard);

  none.Fire();
  one.Fire(&value);
  EXPECT_EQ(shapes.seen, &value);
  shapes.seen = nullptr;
  three.Fire(5, &value, 6);
  EXPECT_EQ(shapes.seen, &value);
  EXPECT_EQ(shapes.calls, (Calls{"none", "5,6"}));
}

}  // namespace
