// Objects inside RTF: a class the registry knows by ProgID is rebuilt from its bytes through
// IPersistRtf; saving writes the class, the bytes and a picture the object draws of itself, for
// readers that do not know the class.
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/VariantBytes.h"
#include "platform/com/VariantHolder.h"
#include "platform/richedit/RichEditObjects_p.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/ui/gdi/DC.h"

#include <QPainter>
#include <QTextCursor>

#include <algorithm>
#include <limits>
#include <span>

namespace richedit {
namespace {

constexpr int kTwipsPerPixel = 15;  // 96 dpi

bool ClassOfProgId(const QString& szClass, CLSID* pClsid) {
  if (szClass.isEmpty()) return false;
  return SUCCEEDED(CLSIDFromProgID(reinterpret_cast<const OLECHAR*>(szClass.utf16()), pClsid));
}

// The bytes of an object's saved value, as many as RTF may carry.
bool VariantToBytes(const VARIANT& value, QByteArray* pBytes) {
  std::span<const BYTE> bytes;
  if (!VariantBytesView(value, &bytes) || bytes.size() > rtf::CRtfReader::kMaxEmbeddedBytes)
    return false;
  *pBytes =
      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return true;
}

// The size received RTF claims, held to what the control shows at most.
// The object's size and its result picture: the object drawn at its extent, within a bounded
// size.
void DrawResult(const CEmbeddedObject& object, rtf::CRtfObject* pObject) {
  const QSize shown = object.PixelSize();
  pObject->nWidthTwips = shown.width() * kTwipsPerPixel;
  pObject->nHeightTwips = shown.height() * kTwipsPerPixel;
  const QSize picture = BoundedSize(shown, kMaxResultPixels);
  QImage result(picture, QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::white);
  ComPtr<IViewObject> pView = ComPtr<IViewObject>::Query(object.Object(), IID_IViewObject);
  if (pView) {
    QPainter painter(&result);
    CDC dc(&painter);
    const RECT rc{0, 0, picture.width(), picture.height()};
    pView->Draw(object.Aspect(), -1, dc.GetSafeHdc(), &rc);
  }
  pObject->result = result;
}

LONG TwipsToHimetric(int nTwips) {
  const int64_t nBounded =
      std::clamp<int64_t>(nTwips, 1, int64_t{kMaxObjectPixels} * kTwipsPerPixel);
  return static_cast<LONG>(nBounded * 2540 / 1440);
}

}  // namespace

bool CRichEditRtfFactory::ClaimsClass(const QString& szClass) const {
  CLSID clsid{};
  return ClassOfProgId(szClass, &clsid);
}

bool CRichEditRtfFactory::InsertObject(const rtf::CRtfObject& object, QTextCursor& cursor) {
  CLSID clsid{};
  if (!ClassOfProgId(object.szClass, &clsid)) return false;
  ComPtr<IUnknown> pUnknown;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              pUnknown.PutVoid())) ||
      !pUnknown)
    return false;
  ComPtr<IPersistRtf> pPersist = ComPtr<IPersistRtf>::Query(pUnknown.Get(), IID_IPersistRtf);
  ComPtr<IOleObject> pObject = ComPtr<IOleObject>::Query(pUnknown.Get(), IID_IOleObject);
  if (!pPersist || !pObject) return false;
  // The reader's own bytes: the object copies what it keeps.
  static_assert(rtf::CRtfReader::kMaxEmbeddedBytes <= std::numeric_limits<ULONG>::max());
  DWORD dwAspect = DVASPECT_CONTENT;
  if (FAILED(pPersist->Load(reinterpret_cast<const BYTE*>(object.data.constData()),
                            static_cast<ULONG>(object.data.size()), &dwAspect)))
    return false;  // the reader shows the object's result picture instead

  ComPtr<IStorage> pStorage;
  StgCreateDocfile(nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                   pStorage.Put());
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  record.cp = cursor.position();
  record.clsid = clsid;
  if (object.nWidthTwips > 0 && object.nHeightTwips > 0)
    record.sizel = SIZEL{TwipsToHimetric(object.nWidthTwips), TwipsToHimetric(object.nHeightTwips)};
  record.dvaspect = dwAspect;
  record.dwFlags = REO_RESIZABLE | REO_BELOWBASELINE;
  return m_pImpl->PutObject(cursor, pObject.Get(), pStorage.Get(), record);
}

bool CRichEditRtfFactory::SaveObject(const QTextCharFormat& format,
                                     rtf::CRtfObject* pObject) const {
  const EmbeddedObjectPtr pHandle = EmbeddedObjectOf(format);
  if (!pHandle || !pHandle->Object()) return false;
  ComPtr<IPersistRtf> pPersist = ComPtr<IPersistRtf>::Query(pHandle->Object(), IID_IPersistRtf);
  if (!pPersist) {
    // No bytes of its own (a link to a file): it leaves as what it shows, an object of no class
    // that every reader shows by its result picture.
    if (!ComPtr<IViewObject>::Query(pHandle->Object(), IID_IViewObject)) return false;
    *pObject = rtf::CRtfObject{};
    DrawResult(*pHandle, pObject);
    return true;
  }
  BSTR bstrClass = nullptr;
  if (FAILED(pPersist->GetObjClass(&bstrClass)) || !bstrClass) return false;
  const QString szClass = QString::fromUtf16(bstrClass, SysStringLen(bstrClass));
  SysFreeString(bstrClass);
  if (szClass.isEmpty()) return false;
  CVariantHolder data;
  QByteArray bytes;
  if (FAILED(pPersist->Save(&data.v)) || !VariantToBytes(data.v, &bytes)) return false;

  pObject->szClass = szClass;
  pObject->data = bytes;
  DrawResult(*pHandle, pObject);
  return true;
}

}  // namespace richedit
