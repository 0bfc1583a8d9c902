#include "platform/richedit/EmbeddedObject.h"

#include <QTextCharFormat>

#include <algorithm>
#include <cmath>

namespace richedit {

CEmbeddedObject::CEmbeddedObject(IOleObject* pObject, IStorage* pStorage, const REOBJECT& record)
    : m_pObject(pObject),
      m_pStorage(pStorage),
      m_clsid(record.clsid),
      m_sizel(record.sizel),
      m_dwAspect(record.dvaspect),
      m_dwFlags(record.dwFlags),
      m_dwUser(record.dwUser) {}

CEmbeddedObject::~CEmbeddedObject() {
  LetGo();
}

SIZEL CEmbeddedObject::Extent() const {
  // One side other than 0 is enough for the record to win, so 0 x 500 is returned as it stands. A
  // failed question to the object gives 0 x 0, which PixelSize raises to 1 x 1.
  if (m_sizel.cx != 0 || m_sizel.cy != 0 || !m_pObject) return m_sizel;
  SIZEL own{0, 0};
  if (FAILED(m_pObject->GetExtent(m_dwAspect, &own))) return SIZEL{0, 0};
  return own;
}

QSize CEmbeddedObject::PixelSize() const {
  const SIZEL sizel = Extent();
  auto side = [](LONG n) { return std::clamp(HimetricToPixels(n), 1, kMaxObjectPixels); };
  return QSize(side(sizel.cx), side(sizel.cy));
}

void CEmbeddedObject::LetGo() {
  // The member is emptied before the object is called, so a call that comes back into LetGo finds
  // null and does not detach the object twice.
  ComPtr<IOleObject> pObject = std::move(m_pObject);
  if (pObject) {
    pObject->SetContainedObject(FALSE);
    pObject->SetClientSite(nullptr);
  }
  m_pStorage.Reset();
  m_pSite.Reset();
}

QTextCharFormat MakeEmbeddedObjectFormat(const EmbeddedObjectPtr& pObject) {
  QTextCharFormat format;
  format.setObjectType(kEmbeddedObjectType);
  format.setProperty(kEmbeddedObjectProperty, QVariant::fromValue(pObject));
  return format;
}

EmbeddedObjectPtr EmbeddedObjectOf(const QTextFormat& format) {
  if (format.objectType() != kEmbeddedObjectType) return {};
  return format.property(kEmbeddedObjectProperty).value<EmbeddedObjectPtr>();
}

int HimetricToPixels(LONG nHimetric) {
  // 2540 HIMETRIC an inch, 96 pixels an inch.
  const double dPixels = std::round(static_cast<double>(nHimetric) * 96.0 / 2540.0);
  return static_cast<int>(std::clamp(dPixels, -2147483647.0, 2147483647.0));
}

LONG PixelsToHimetric(int nPixels) {
  // Computed as a double because the product can exceed an int: 96 pixels give 2540, 1 pixel gives
  // 26. The clamp must precede the cast, as converting an out-of-range double is undefined.
  const double dHimetric = std::round(static_cast<double>(nPixels) * 2540.0 / 96.0);
  return static_cast<LONG>(std::clamp(dHimetric, -2147483647.0, 2147483647.0));
}

}  // namespace richedit
