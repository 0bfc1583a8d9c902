// The command-target base: the shared reference count and the interface-table lookup.
#include "platform/com/CmdTarget.h"

#include "platform/com/Assert.h"

namespace {

const CCmdTarget::InterfaceMap* BaseOf(const CCmdTarget::InterfaceMap* map) {
  return map->base ? map->base() : nullptr;
}

}  // namespace

CCmdTarget::~CCmdTarget() = default;

IUnknown* CCmdTarget::GetInterfaceHook(REFIID /*riid*/) {
  return nullptr;
}

void CCmdTarget::OnFinalRelease() {
  // Held at one while the object goes, so that its teardown may AddRef and Release it (through
  // one of its own interfaces) without a second final release.
  m_dwRef.store(1);
  delete this;
}

const CCmdTarget::InterfaceMap* CCmdTarget::GetInterfaceMap() const {
  return ThisInterfaceMap();
}

const CCmdTarget::InterfaceMap* CCmdTarget::ThisInterfaceMap() {
  static const InterfaceEntry entries[] = {{nullptr, nullptr}};
  static const InterfaceMap map{nullptr, entries};
  return &map;
}

ULONG CCmdTarget::ExternalAddRef() {
  return ++m_dwRef;
}

ULONG CCmdTarget::ExternalRelease() {
  // A release with no reference left is the caller's fault: where checks are on it stops the
  // program there; elsewhere it must not wrap the count and destroy the object a second time.
  ULONG current = m_dwRef.load();
  do {
    PV_ASSERT(current != 0 && "Release without a reference");
    if (current == 0) return 0;
  } while (!m_dwRef.compare_exchange_weak(current, current - 1));
  const ULONG remaining = current - 1;
  if (remaining == 0) OnFinalRelease();
  return remaining;
}

IUnknown* CCmdTarget::GetInterface(REFIID riid) {
  if (IUnknown* hooked = GetInterfaceHook(riid)) return hooked;
  const InterfaceMap* most = GetInterfaceMap();
  if (riid == IID_IUnknown) {
    // Every IUnknown query gives the same pointer: the object's identity.
    for (const InterfaceMap* map = most; map; map = BaseOf(map))
      if (map->entries[0].piid) return map->entries[0].get(this);
    return nullptr;
  }
  for (const InterfaceMap* map = most; map; map = BaseOf(map))
    for (const InterfaceEntry* e = map->entries; e->piid; ++e)
      if (*e->piid == riid) return e->get(this);
  return nullptr;
}

HRESULT CCmdTarget::ExternalQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  IUnknown* found = GetInterface(riid);
  *ppv = found;
  if (!found) return E_NOINTERFACE;
  // Through the interface itself: a hook may hand out an object with a count of its own.
  found->AddRef();
  return S_OK;
}
