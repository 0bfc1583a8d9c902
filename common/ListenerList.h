// Listener lists: how one event reaches every object that asked for it.
//
// An event source keeps one CListenerList per event. Objects subscribe a listener (in this system
// always a CMemberListener: a method of theirs, guarded by their CLivenessGuard); firing the list
// calls every listener, newest first. A listener whose target has gone reports so from Invoke and
// is dropped on the spot, so an object that forgot to unsubscribe costs nothing once it is gone.
//
// Each list has one recursive lock, held for the whole of Subscribe, Unsubscribe and Fire. A
// handler may therefore fire other lists on the same thread, but it must not subscribe to or
// unsubscribe from the list that is calling it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

// Sixteen bytes inside an object that receives events: alive from construction, zero after
// destruction. A listener that outlives its target reads the bytes (which must still be
// readable: the guard lives in storage that outlives the object, or the object removes its
// listeners first) and goes inert once they are no longer the alive pattern.
class CLivenessGuard {
 public:
  static constexpr unsigned char kAliveByte = 0xA7;
  static constexpr std::size_t kSize = 16;

  CLivenessGuard() { Fill(kAliveByte); }
  CLivenessGuard(const CLivenessGuard&) = delete;
  CLivenessGuard& operator=(const CLivenessGuard&) = delete;
  ~CLivenessGuard() { Fill(0); }

  bool IsAlive() const;

 private:
  // Through volatile: the compiler would otherwise drop the stores of a destructor as dead.
  void Fill(unsigned char value) {
    volatile unsigned char* p = m_bytes;
    for (std::size_t i = 0; i < kSize; ++i) p[i] = value;
  }

  unsigned char m_bytes[kSize];
};
static_assert(sizeof(CLivenessGuard) == CLivenessGuard::kSize);

// Identifies one member function of a listener's target for Unsubscribe, or none ("any method
// of that target"). Member function pointers of different classes cannot be compared directly;
// their bytes can, since a listener only ever compares a key made from its own method type.
class CMethodKey {
 public:
  CMethodKey() = default;
  template <class M>
  requires std::is_member_function_pointer_v<M>
  explicit CMethodKey(M method) : m_bSet(method != nullptr) {
    static_assert(sizeof(M) <= sizeof(m_bytes));
    if (m_bSet) std::memcpy(m_bytes, &method, sizeof(M));
  }

  bool IsNone() const { return !m_bSet; }
  bool operator==(const CMethodKey& other) const {
    return m_bSet == other.m_bSet && std::memcmp(m_bytes, other.m_bytes, sizeof m_bytes) == 0;
  }

 private:
  bool m_bSet = false;
  unsigned char m_bytes[2 * sizeof(void*)] = {};
};

// One element of a listener list, for an event with the arguments Args.
template <class... Args>
class CListener {
 public:
  CListener() = default;
  CListener(const CListener&) = delete;
  CListener& operator=(const CListener&) = delete;
  virtual ~CListener() = default;

  // Handles one event; false when the listener should be removed from its list.
  virtual bool Invoke(Args... args) = 0;
  // True when this listener calls that method of that target (any of its methods for none).
  virtual bool Matches(const void* pTarget, const CMethodKey& method) const = 0;

 private:
  template <class...>
  friend class CListenerList;
  CListener* m_pNext = nullptr;
};

// A listener that calls a method of a target object while the target's guard is alive.
template <class T, class... Args>
class CMemberListener : public CListener<Args...> {
 public:
  using Method = void (T::*)(Args...);

  CMemberListener(T* pTarget, Method method, const CLivenessGuard* pGuard)
      : m_pTarget(pTarget), m_method(method), m_pGuard(pGuard) {}

  bool Invoke(Args... args) override {
    if (!m_pTarget || !m_method || !m_pGuard || !m_pGuard->IsAlive()) return false;
    (m_pTarget->*m_method)(args...);
    return true;
  }

  bool Matches(const void* pTarget, const CMethodKey& method) const override {
    return static_cast<const void*>(m_pTarget) == pTarget &&
           (method.IsNone() || method == CMethodKey(m_method));
  }

 private:
  T* m_pTarget;
  Method m_method;
  const CLivenessGuard* m_pGuard;
};

// The listeners of one event. The list owns its listeners and frees them when they are removed
// and when it goes.
template <class... Args>
class CListenerList {
 public:
  using Listener = CListener<Args...>;

  CListenerList() = default;
  CListenerList(const CListenerList&) = delete;
  CListenerList& operator=(const CListenerList&) = delete;
  ~CListenerList() {
    // Whoever destroys a list may not fire it at the same time; the lock is not taken.
    while (Listener* p = m_pHead) {
      m_pHead = p->m_pNext;
      delete p;
    }
  }

  // The listener becomes the head: the newest is called first. The list takes it over.
  void Subscribe(std::unique_ptr<Listener> pListener) {
    if (!pListener) return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    pListener->m_pNext = m_pHead;
    m_pHead = pListener.release();
  }

  // Subscribes method of target, guarded by the target's guard. A listener without a target,
  // method or guard could never be called: false, and nothing is subscribed.
  template <class T>
  bool Subscribe(T* pTarget, std::type_identity_t<void (T::*)(Args...)> method,
                 const CLivenessGuard* pGuard) {
    if (!pTarget || !method || !pGuard) return false;
    Subscribe(std::make_unique<CMemberListener<T, Args...>>(pTarget, method, pGuard));
    return true;
  }

  // Removes and frees the first listener (newest first) that calls method of target, or any
  // method of target for none. At most one goes; false when none matched.
  bool Unsubscribe(const void* pTarget, const CMethodKey& method = {}) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (Listener** pp = &m_pHead; *pp; pp = &(*pp)->m_pNext) {
      Listener* p = *pp;
      if (p->Matches(pTarget, method)) {
        *pp = p->m_pNext;
        delete p;
        return true;
      }
    }
    return false;
  }
  template <class T>
  bool Unsubscribe(T* pTarget, std::type_identity_t<void (T::*)(Args...)> method) {
    return Unsubscribe(static_cast<const void*>(pTarget), CMethodKey(method));
  }

  // Calls every listener, newest first, and frees each that asks to be removed. An exception
  // from a listener releases the lock and goes on to the caller; that listener stays.
  void Fire(Args... args) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (Listener** pp = &m_pHead; *pp;) {
      Listener* p = *pp;
      if (p->Invoke(args...)) {
        pp = &p->m_pNext;
      } else {
        *pp = p->m_pNext;
        delete p;
      }
    }
  }

  std::size_t Count() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::size_t n = 0;
    for (const Listener* p = m_pHead; p; p = p->m_pNext) ++n;
    return n;
  }
  bool IsEmpty() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_pHead == nullptr;
  }

 private:
  mutable std::recursive_mutex m_lock;
  Listener* m_pHead = nullptr;
};
