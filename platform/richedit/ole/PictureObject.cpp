#include "platform/richedit/ole/PictureObject.h"

#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/VariantBytes.h"
#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/richedit/ole/IconLook.h"
#include "platform/richedit/ole/SimpleOleObject_p.h"
#include "platform/richedit/rtf/OlePackage.h"
#include "platform/richedit/rtf/RtfReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>

#include <new>
#include <string>

namespace richedit {
namespace {

constexpr char kPictureFormat[] = "png";
// Of a name read back: more than any file name, less than would take long to lay out.
constexpr qsizetype kMaxNameChars = 255;

class CPictureObject : public CSimpleOleObject {
 public:
  CPictureObject(const QImage& image, QSize shown, const QString& szName)
      : m_image(image), m_shown(shown.isEmpty() ? image.size() : shown), m_szName(szName) {}

  DECLARE_INTERFACE_MAP()

  struct XPictureData : CInterfacePart<CPictureObject, IPictureData> {
    using CInterfacePart::CInterfacePart;
    HRESULT GetPicture(QImage* pImage, QSize* pShown) override {
      if (pImage) *pImage = m_pOwner->m_image;
      if (pShown) *pShown = m_pOwner->m_shown;
      return S_OK;
    }
  } m_xPictureData{this};

  struct XPersistRtf : CInterfacePart<CPictureObject, IPersistRtf> {
    using CInterfacePart::CInterfacePart;
    HRESULT GetObjClass(BSTR* pbstrClass) override {
      if (!pbstrClass) return E_POINTER;
      *pbstrClass = SysAllocString(kPictureObjectProgId);
      return *pbstrClass ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Save(VARIANT* pvarData) override { return m_pOwner->Save(pvarData); }
    HRESULT Load(const BYTE* pData, ULONG cbData, DWORD* pdwAspect) override {
      return m_pOwner->Load(pData, cbData, pdwAspect);
    }
  } m_xPersistRtf{this};

 protected:
  CLSID ClassId() const override { return CLSID_PictureObject; }
  bool ExtentIn(DWORD dwAspect, SIZEL* pSizel) const override {
    if (dwAspect == DVASPECT_ICON) {
      *pSizel = IconLookExtent(m_szName);
      return true;
    }
    if (dwAspect != DVASPECT_CONTENT) return false;
    *pSizel = SIZEL{PixelsToHimetric(m_shown.width()), PixelsToHimetric(m_shown.height())};
    return true;
  }
  bool DrawIn(DWORD dwAspect, QPainter& painter, const QRect& bounds) override {
    if (dwAspect == DVASPECT_ICON) {
      // The picture itself, made small, is its icon.
      const QImage small = m_image.isNull()
                               ? QImage()
                               : m_image.scaled(kIconPixels, kIconPixels, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation);
      DrawIconLook(painter, bounds, QPixmap::fromImage(small), m_szName);
      return true;
    }
    if (dwAspect != DVASPECT_CONTENT) return false;
    painter.drawImage(bounds, m_image);
    return true;
  }

 private:
  // The name and the image as PNG, in the package layout.
  HRESULT Save(VARIANT* pvarData) const {
    if (!pvarData) return E_POINTER;
    VariantInit(pvarData);  // an out-parameter: what it held is the caller's
    if (m_image.isNull()) return OLE_E_BLANK;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, kPictureFormat).write(m_image))
      return E_FAIL;
    const std::u16string szName(reinterpret_cast<const char16_t*>(m_szName.utf16()),
                                static_cast<std::size_t>(m_szName.size()));
    const std::string native = rtf::WritePackageNative(
        rtf::MakeFilePackage(szName, szName, std::string(png.constData(), png.size())));
    return VariantFromBytes(native.data(), native.size(), pvarData);
  }

  // What Save wrote, from a document: the package must hold a PNG picture of at most
  // kMaxPicturePixels, which is decoded only once its header says so.
  HRESULT Load(const BYTE* pData, ULONG cbData, DWORD* pdwAspect) {
    m_image = QImage();
    m_shown = QSize();
    m_szName.clear();
    if ((!pData && cbData != 0) || cbData > rtf::CRtfReader::kMaxEmbeddedBytes) return E_INVALIDARG;
    rtf::COlePackage package;
    if (!rtf::ReadPackageNative(std::string_view(reinterpret_cast<const char*>(pData), cbData),
                                &package))
      return E_FAIL;
    QByteArray png =
        QByteArray::fromRawData(package.data.data(), static_cast<qsizetype>(package.data.size()));
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::ReadOnly)) return E_FAIL;
    QImageReader reader(&buffer, kPictureFormat);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() ||
        static_cast<qint64>(size.width()) * size.height() > kMaxPicturePixels)
      return E_FAIL;
    QImage image = reader.read();
    if (image.isNull()) return E_FAIL;
    m_image = std::move(image);
    m_shown = m_image.size();
    const std::u16string& szLabel = package.wszLabel;
    m_szName = package.bHasUnicode
                   ? QString::fromUtf16(szLabel.data(), szLabel.size())
                   : QString::fromLatin1(package.szLabel.data(), package.szLabel.size());
    m_szName.truncate(kMaxNameChars);
    // Shown as its content, a picture travels as a plain picture: as an object it is an icon.
    if (pdwAspect) *pdwAspect = DVASPECT_ICON;
    return S_OK;
  }

  QImage m_image;
  QSize m_shown;
  QString m_szName;
};

BEGIN_INTERFACE_MAP(CPictureObject, CSimpleOleObject)
INTERFACE_PART(IID_IPictureData, m_xPictureData)
INTERFACE_PART(IID_IPersistRtf, m_xPersistRtf)
END_INTERFACE_MAP()

// One static factory: references are counted for the callers' sake but never destroy it.
class CPictureObjectFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pOuter) return CLASS_E_NOAGGREGATION;
    auto* pObject = new (std::nothrow) CPictureObject(QImage(), QSize(), QString());
    if (!pObject) return E_OUTOFMEMORY;
    // The maker's reference goes once the caller holds its own (or the object goes, on failure).
    const HRESULT hr = pObject->ExternalQueryInterface(riid, ppv);
    pObject->ExternalRelease();
    return hr;
  }
  // The class lives in the rich edit library, which stays loaded while any control does.
  HRESULT LockServer(BOOL) override { return S_OK; }
};

CPictureObjectFactory g_factory;
bool g_bRegistered = false;

}  // namespace

ComPtr<IOleObject> CreatePictureObject(const QImage& image, QSize shown, const QString& szName) {
  if (image.isNull()) return {};
  auto* pObject = new CPictureObject(image, shown, szName);
  return ComPtr<IOleObject>::Adopt(pObject->OleObject());
}

HRESULT RegisterPictureObjectClass() {
  if (g_bRegistered) return S_OK;
  DWORD dwCookie = 0;
  HRESULT hr = CoRegisterClassObject(CLSID_PictureObject, &g_factory, CLSCTX_INPROC_SERVER,
                                     REGCLS_MULTIPLEUSE, &dwCookie);
  if (FAILED(hr)) return hr;
  hr = CoRegisterClassName(CLSID_PictureObject, kPictureObjectProgId, u"Picture", FALSE);
  if (FAILED(hr)) {
    CoRevokeClassObject(dwCookie);
    return hr;
  }
  g_bRegistered = true;
  return S_OK;
}

}  // namespace richedit
