// A stand-in for a data item where only its identity and reference count matter: it answers
// the data-item interface id, but its interface has only IUnknown's methods, so code under test
// must not call the item's own methods on it. Made on the heap, deleted at its last release.
#pragma once

#include "platform/com/CmdTarget.h"

struct ITEWPluginData;

namespace pvtest {

// The data item's interface id (ITEWPluginData).
inline constexpr IID kPluginDataIid = GuidLiteral("{F5A40005-6334-4747-BCA3-F79DA4C51A22}");

// An interface pointer handed across as ITEWPluginData* is also its IUnknown (every interface
// begins with IUnknown's three slots), which is all the fakes need of it.
inline IUnknown* ItemAsUnknown(ITEWPluginData* item) {
  return reinterpret_cast<IUnknown*>(item);
}

class FakeDataItem : public CCmdTarget {
 public:
  // A new item with one reference, the caller's.
  static IUnknown* Create();
  // Items alive now, to check that every reference was released.
  static int Live();

  DECLARE_INTERFACE_MAP()

 private:
  FakeDataItem();
  ~FakeDataItem() override;

  class XItem : public CInterfacePart<FakeDataItem, IUnknown> {
   public:
    using CInterfacePart::CInterfacePart;
  } m_xItem{this};
};

}  // namespace pvtest
