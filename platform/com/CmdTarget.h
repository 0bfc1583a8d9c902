// The command-target base: one reference count for an object with several interfaces, and the
// interface table written once here instead of a QueryInterface in every class.
//
// A class lists its interfaces with BEGIN_INTERFACE_MAP / INTERFACE_PART / END_INTERFACE_MAP;
// each interface is a nested object derived from CInterfacePart, which forwards the IUnknown
// methods to the owner. Objects start with one reference, held by their maker, and call
// OnFinalRelease (by default: delete) when the count reaches zero.
#pragma once

#include "platform/com/Unknown.h"

#include <atomic>

class PV_COM_API CCmdTarget {
 public:
  struct InterfaceEntry {
    const IID* piid;                // null ends a table
    IUnknown* (*get)(CCmdTarget*);  // the nested interface object of this entry
  };
  struct InterfaceMap {
    const InterfaceMap* (*base)();  // the base class's table, or null
    const InterfaceEntry* entries;
  };

  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget();

  // The hook is asked first; then the tables from the most derived class to the base.
  // IID_IUnknown is answered with the first interface of the most derived table that has one.
  virtual IUnknown* GetInterfaceHook(REFIID riid);
  virtual void OnFinalRelease();
  virtual const InterfaceMap* GetInterfaceMap() const;
  static const InterfaceMap* ThisInterfaceMap();

  ULONG ExternalAddRef();
  ULONG ExternalRelease();
  HRESULT ExternalQueryInterface(REFIID riid, void** ppv);
  // The interface without a new reference, or null.
  IUnknown* GetInterface(REFIID riid);

  ULONG RefCount() const { return m_dwRef.load(); }

 private:
  std::atomic<ULONG> m_dwRef{1};
};

// A nested interface object that shares its owner's reference count.
template <class Owner, class Interface>
class CInterfacePart : public Interface {
 public:
  explicit CInterfacePart(Owner* owner) : m_pOwner(owner) {}
  CInterfacePart(const CInterfacePart&) = delete;
  CInterfacePart& operator=(const CInterfacePart&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return m_pOwner->ExternalQueryInterface(riid, ppv);
  }
  ULONG AddRef() override { return m_pOwner->ExternalAddRef(); }
  ULONG Release() override { return m_pOwner->ExternalRelease(); }

 protected:
  Owner* m_pOwner;
};

#define DECLARE_INTERFACE_MAP()                                        \
 public:                                                               \
  static const ::CCmdTarget::InterfaceMap* ThisInterfaceMap();         \
  const ::CCmdTarget::InterfaceMap* GetInterfaceMap() const override { \
    return ThisInterfaceMap();                                         \
  }

#define BEGIN_INTERFACE_MAP(theClass, baseClass)                                \
  const ::CCmdTarget::InterfaceMap* theClass::ThisInterfaceMap() {              \
    using ThisClass [[maybe_unused]] = theClass; /* unused by an empty table */ \
    using BaseClass = baseClass;                                                \
    static const ::CCmdTarget::InterfaceEntry entries[] = {
#define INTERFACE_PART(iid, member) \
  {&(iid), [](::CCmdTarget* t) -> IUnknown* { return &static_cast<ThisClass*>(t)->member; }},
#define END_INTERFACE_MAP()                                                           \
  { nullptr, nullptr }                                                                \
  }                                                                                   \
  ;                                                                                   \
  static const ::CCmdTarget::InterfaceMap map{&BaseClass::ThisInterfaceMap, entries}; \
  return &map;                                                                        \
  }
