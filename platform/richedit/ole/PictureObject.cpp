#include "platform/richedit/ole/PictureObject.h"

#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/richedit/ole/SimpleOleObject_p.h"

#include <QPainter>

namespace richedit {
namespace {

class CPictureObject : public CSimpleOleObject {
 public:
  CPictureObject(const QImage& image, QSize shown)
      : m_image(image), m_shown(shown.isEmpty() ? image.size() : shown) {}

  DECLARE_INTERFACE_MAP()

  struct XPictureData : CInterfacePart<CPictureObject, IPictureData> {
    using CInterfacePart::CInterfacePart;
    HRESULT GetPicture(QImage* pImage, QSize* pShown) override {
      if (pImage) *pImage = m_pOwner->m_image;
      if (pShown) *pShown = m_pOwner->m_shown;
      return S_OK;
    }
  } m_xPictureData{this};

 protected:
  CLSID ClassId() const override { return CLSID_PictureObject; }
  bool ExtentIn(DWORD dwAspect, SIZEL* pSizel) const override {
    if (dwAspect != DVASPECT_CONTENT) return false;
    *pSizel = SIZEL{PixelsToHimetric(m_shown.width()), PixelsToHimetric(m_shown.height())};
    return true;
  }
  bool DrawIn(DWORD dwAspect, QPainter& painter, const QRect& bounds) override {
    if (dwAspect != DVASPECT_CONTENT) return false;
    painter.drawImage(bounds, m_image);
    return true;
  }

 private:
  QImage m_image;
  QSize m_shown;
};

BEGIN_INTERFACE_MAP(CPictureObject, CSimpleOleObject)
INTERFACE_PART(IID_IPictureData, m_xPictureData)
END_INTERFACE_MAP()

}  // namespace

ComPtr<IOleObject> CreatePictureObject(const QImage& image, QSize shown) {
  if (image.isNull()) return {};
  auto* pObject = new CPictureObject(image, shown);
  return ComPtr<IOleObject>::Adopt(pObject->OleObject());
}

}  // namespace richedit
