/*
 * Counts items up in the constructor and down in the destructor, so that Live shows whether code
 * under test released its references.
 */
#include "tests/support/FakeDataItem.h"

#include <atomic>

namespace pvtest {

namespace {
std::atomic<int> g_nLive{0};
}

BEGIN_INTERFACE_MAP(FakeDataItem, CCmdTarget)
INTERFACE_PART(kPluginDataIid, m_xItem)
END_INTERFACE_MAP()

FakeDataItem::FakeDataItem() {
  ++g_nLive;
}
FakeDataItem::~FakeDataItem() {
  --g_nLive;
}

IUnknown* FakeDataItem::Create() {
  return &(new FakeDataItem)->m_xItem;
}
int FakeDataItem::Live() {
  return g_nLive.load();
}

}  // namespace pvtest
