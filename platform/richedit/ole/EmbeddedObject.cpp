#include "platform/richedit/ole/EmbeddedObject.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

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
  if (m_sizel.cx != 0 || m_sizel.cy != 0 || !m_pObject) return m_sizel;
  SIZEL own{0, 0};
  if (FAILED(m_pObject->GetExtent(m_dwAspect, &own))) return SIZEL{0, 0};
  return own;
}

QSize CEmbeddedObject::PixelSize() const {
  const SIZEL sizel = Extent();
  return BoundedSize(QSize(HimetricToPixels(sizel.cx), HimetricToPixels(sizel.cy)));
}

QSize BoundedSize(QSize size, int nMax) {
  size = QSize(std::max(1, size.width()), std::max(1, size.height()));
  if (size.width() > nMax || size.height() > nMax)
    size = size.scaled(nMax, nMax, Qt::KeepAspectRatio);
  return QSize(std::clamp(size.width(), 1, nMax), std::clamp(size.height(), 1, nMax));
}

void CEmbeddedObject::LetGo() {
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

namespace {

// The properties that make a character an object or a picture.
constexpr int kObjectProperties[] = {
    QTextFormat::ObjectType,  kEmbeddedObjectProperty,   QTextFormat::ImageName,
    QTextFormat::ImageTitle,  QTextFormat::ImageAltText, QTextFormat::ImageWidth,
    QTextFormat::ImageHeight, QTextFormat::ImageQuality, QTextFormat::ObjectIndex,
};

}  // namespace

bool CarriesObject(const QTextFormat& format) {
  return std::any_of(std::begin(kObjectProperties), std::end(kObjectProperties),
                     [&](int nProperty) { return format.hasProperty(nProperty); });
}

QTextCharFormat TextFormatOf(const QTextCharFormat& format) {
  QTextCharFormat text = format;
  for (int nProperty : kObjectProperties) text.clearProperty(nProperty);
  return text;
}

void SeparateTextFromObjects(QTextDocument* pDocument, int nFrom, int nTo) {
  if (!pDocument) return;
  nFrom = std::clamp(nFrom, 0, pDocument->characterCount() - 1);
  nTo = std::clamp(nTo, nFrom, pDocument->characterCount() - 1);
  struct CRun {
    int nStart, nEnd;
    QTextCharFormat format;
  };
  std::vector<CRun> runs;              // text in an object's format
  std::vector<QTextBlock> paragraphs;  // paragraphs whose empty text would take one
  for (QTextBlock block = pDocument->findBlock(nFrom); block.isValid() && block.position() <= nTo;
       block = block.next()) {
    if (CarriesObject(block.charFormat())) paragraphs.push_back(block);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!CarriesObject(fragment.charFormat())) continue;
      const QString szText = fragment.text();
      const int nFirst = fragment.position();
      int nRunStart = -1;
      for (int i = 0; i <= szText.size(); ++i) {
        const bool bText = i < szText.size() && szText.at(i) != QChar::ObjectReplacementCharacter;
        if (bText && nRunStart < 0) nRunStart = i;
        if (!bText && nRunStart >= 0) {
          const int nStart = std::max(nFrom, nFirst + nRunStart);
          const int nEnd = std::min(nTo, nFirst + i);
          if (nStart < nEnd) runs.push_back({nStart, nEnd, TextFormatOf(fragment.charFormat())});
          nRunStart = -1;
        }
      }
    }
  }
  // Collected first: changing formats splits and merges the fragments being walked.
  QTextCursor cursor(pDocument);
  for (const CRun& run : runs) {
    cursor.setPosition(run.nStart);
    cursor.setPosition(run.nEnd, QTextCursor::KeepAnchor);
    cursor.setCharFormat(run.format);
  }
  for (const QTextBlock& block : paragraphs) {
    cursor.setPosition(block.position());
    cursor.setBlockCharFormat(TextFormatOf(block.charFormat()));
  }
}

int HimetricToPixels(LONG nHimetric) {
  // 2540 HIMETRIC an inch, 96 pixels an inch.
  const double dPixels = std::round(static_cast<double>(nHimetric) * 96.0 / 2540.0);
  return static_cast<int>(std::clamp(dPixels, -2147483647.0, 2147483647.0));
}

LONG PixelsToHimetric(int nPixels) {
  const double dHimetric = std::round(static_cast<double>(nPixels) * 2540.0 / 96.0);
  return static_cast<LONG>(std::clamp(dHimetric, -2147483647.0, 2147483647.0));
}

}  // namespace richedit
