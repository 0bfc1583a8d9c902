// Temporary storages: what a container gives every object it inserts. Objects here keep their
// data themselves, so a storage holds nothing; it exists so that the insertion record and the
// callback's GetNewStorage have something real to hand over and release.
#include "platform/com/CmdTarget.h"
#include "platform/richedit/ole/OleObjects.h"

namespace {

class CMemoryStorage : public CCmdTarget {
 public:
  DECLARE_INTERFACE_MAP()

  struct XStorage : CInterfacePart<CMemoryStorage, IStorage> {
    using CInterfacePart::CInterfacePart;
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
  } m_xStorage{this};
};

BEGIN_INTERFACE_MAP(CMemoryStorage, CCmdTarget)
INTERFACE_PART(IID_IStorage, m_xStorage)
END_INTERFACE_MAP()

}  // namespace

HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD /*reserved*/,
                         IStorage** ppstgOpen) {
  if (!ppstgOpen) return E_POINTER;
  *ppstgOpen = nullptr;
  if (pwcsName) return STG_E_INVALIDNAME;  // no files: only temporary storages exist
  if (!(grfMode & STGM_DELETEONRELEASE)) return STG_E_INVALIDFLAG;
  auto* pStorage = new CMemoryStorage;  // its one reference goes to the caller
  *ppstgOpen = &pStorage->m_xStorage;
  return S_OK;
}
