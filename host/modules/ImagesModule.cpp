#include "host/modules/ImagesModule.h"

#include "host/directory/HostDirectory.h"
#include "host/modules/FacePictures.h"
#include "platform/ui/resources/ResourceSource.h"
#include "platform/ui/resources/Resources.h"

BEGIN_INTERFACE_MAP(CImagesModule, CCmdTarget)
INTERFACE_PART(GUID_HostImages, m_xImages)
END_INTERFACE_MAP()

namespace {

// Loads from the host's resource module whatever module is current.
class CResourceScope {
 public:
  explicit CResourceScope(HRESMODULE hModule) : m_hPrevious(AfxGetResourceHandle()) {
    if (hModule) AfxSetResourceHandle(hModule);
  }
  ~CResourceScope() { AfxSetResourceHandle(m_hPrevious); }
  CResourceScope(const CResourceScope&) = delete;
  CResourceScope& operator=(const CResourceScope&) = delete;

 private:
  HRESMODULE m_hPrevious;
};

}  // namespace

CImagesModule::~CImagesModule() {
  m_large.DeleteImageList();
  m_small.DeleteImageList();
}

bool CImagesModule::MakeLists() {
  if (m_bMade) return true;
  if (!m_large.Create(32, 32) || !m_small.Create(16, 16)) return false;
  for (int nFace = 0; nFace < kHostFaceCount; ++nFace)
    for (FacePicture picture : {kFaceOnline, kFaceOffline, kFaceAway}) {
      m_large.Add(DrawFace(nFace, picture, 32));
      m_small.Add(DrawFace(nFace, picture, 16));
    }
  m_bMade = true;
  return true;
}

HRESULT CImagesModule::XImages::GetIcon(LONG id, HICON* icon, BOOL small) {
  if (!icon) return E_POINTER;
  *icon = nullptr;
  if (id <= 0 || id > 0xFFFF) return E_INVALIDARG;
  CResourceScope scope(m_pOwner->m_pSession->hResources);
  HICON hIcon = LoadIcon(UINT(id), small ? kSmallIconSize : kBigIconSize);
  if (!hIcon) return E_FAIL;
  *icon = hIcon;
  return S_OK;
}

HRESULT CImagesModule::XImages::GetImageLists(HIMAGELIST* large, HIMAGELIST* small) {
  if (!large || !small) return E_POINTER;
  if (!m_pOwner->MakeLists()) return E_FAIL;
  *large = m_pOwner->m_large.GetSafeHandle();
  *small = m_pOwner->m_small.GetSafeHandle();
  return S_OK;
}
