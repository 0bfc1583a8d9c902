#include "host/modules/ImagesModule.h"

#include "host/directory/HostDirectory.h"
#include "platform/ui/resources/ResourceSource.h"
#include "platform/ui/resources/Resources.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

BEGIN_INTERFACE_MAP(CImagesModule, CCmdTarget)
INTERFACE_PART(GUID_HostImages, m_xImages)
END_INTERFACE_MAP()

namespace {

enum FacePicture { kOnline, kOffline, kAway };

QIcon DrawFace(int nFace, FacePicture picture, int nSize) {
  QPixmap pixmap(nSize, nSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor colour = QColor::fromHsv((nFace * 360 / kHostFaceCount) % 360, 170, 220);
  if (picture == kOffline) {
    const int nGrey = qGray(colour.rgb());
    colour = QColor(nGrey, nGrey, nGrey);
  }
  const qreal margin = nSize / 16.0;
  painter.setPen(QPen(colour.darker(140), nSize / 16.0));
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(margin, margin, nSize - 2 * margin, nSize - 2 * margin));
  // Eyes, so that a face reads as one even when small.
  painter.setBrush(colour.darker(220));
  painter.setPen(Qt::NoPen);
  const qreal eye = nSize / 10.0;
  painter.drawEllipse(QPointF(nSize * 0.36, nSize * 0.42), eye, eye);
  painter.drawEllipse(QPointF(nSize * 0.64, nSize * 0.42), eye, eye);
  if (picture == kAway) {
    const qreal r = nSize / 4.5;
    const QPointF centre(nSize - r - margin, nSize - r - margin);
    painter.setBrush(QColor(250, 200, 40));
    painter.drawEllipse(centre, r, r);
    painter.setBrush(Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(centre + QPointF(r / 2, -r / 2), r * 0.8, r * 0.8);
  }
  painter.end();
  return QIcon(pixmap);
}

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
    for (FacePicture picture : {kOnline, kOffline, kAway}) {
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
