// The catalog of the desktop's fonts: Qt's font database (on fontconfig) read into face records,
// once, and again after Qt says the database changed.
#include "platform/ui/gdi/FontEnum.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QRawFont>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <span>

namespace {

// Scalable faces are measured at this em height in pixels.
constexpr int kDefaultPixelSize = 16;

// Letters that only a face made for those alphabets has, beyond the Western ones.
constexpr char32_t kCentralEuropeanLetters[] = {U'ł', U'ő', U'ř', U'č', U'ű', U'ť'};
constexpr char32_t kTurkishLetters[] = {U'ğ', U'ı', U'ş', U'İ'};
constexpr char32_t kBalticLetters[] = {U'ā', U'ė', U'į', U'ų', U'ņ', U'ļ'};

bool HasLetters(const QRawFont& raw, std::span<const char32_t> letters) {
  return std::all_of(letters.begin(), letters.end(),
                     [&](char32_t c) { return raw.supportsCharacter(static_cast<uint>(c)); });
}

bool WritesBasicLatin(const QRawFont& raw) {
  for (char32_t c = U'A'; c <= U'Z'; ++c) {
    if (!raw.supportsCharacter(static_cast<uint>(c)) ||
        !raw.supportsCharacter(static_cast<uint>(c + (U'a' - U'A')))) {
      return false;
    }
  }
  return true;
}

// The character sets of a family's writing systems, in the order they are reported. Qt's Symbol
// is also its "Other" (a face none of whose languages it knows), so it is not taken as a symbol
// font: such a face is Western when it has the Latin alphabet and Symbol only when it has not.
std::vector<BYTE> CharSetsOf(const QString& family, const QRawFont& raw) {
  const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
  const auto has = [&](QFontDatabase::WritingSystem ws) { return systems.contains(ws); };
  std::vector<BYTE> charSets;
  if (has(QFontDatabase::Latin)) {
    charSets.push_back(ANSI_CHARSET);
    if (HasLetters(raw, kCentralEuropeanLetters)) charSets.push_back(EASTEUROPE_CHARSET);
    if (HasLetters(raw, kTurkishLetters)) charSets.push_back(TURKISH_CHARSET);
    if (HasLetters(raw, kBalticLetters)) charSets.push_back(BALTIC_CHARSET);
  }
  static constexpr std::pair<QFontDatabase::WritingSystem, BYTE> kOthers[] = {
      {QFontDatabase::Vietnamese, VIETNAMESE_CHARSET},
      {QFontDatabase::Greek, GREEK_CHARSET},
      {QFontDatabase::Cyrillic, RUSSIAN_CHARSET},
      {QFontDatabase::Hebrew, HEBREW_CHARSET},
      {QFontDatabase::Arabic, ARABIC_CHARSET},
      {QFontDatabase::Thai, THAI_CHARSET},
      {QFontDatabase::SimplifiedChinese, GB2312_CHARSET},
      {QFontDatabase::TraditionalChinese, CHINESEBIG5_CHARSET},
      {QFontDatabase::Japanese, SHIFTJIS_CHARSET},
      {QFontDatabase::Korean, HANGUL_CHARSET},
  };
  for (const auto& [ws, charSet] : kOthers) {
    if (has(ws)) charSets.push_back(charSet);
  }
  if (charSets.empty()) charSets.push_back(WritesBasicLatin(raw) ? ANSI_CHARSET : SYMBOL_CHARSET);
  return charSets;
}

bool IsDoubleByteCharSet(BYTE charSet) {
  return charSet == GB2312_CHARSET || charSet == CHINESEBIG5_CHARSET ||
         charSet == SHIFTJIS_CHARSET || charSet == HANGUL_CHARSET;
}

// Fixed-pitch faces are modern; others Roman or Swiss where the name says serif or sans.
BYTE PitchAndFamilyOf(const QString& family, bool bFixedPitch) {
  if (bFixedPitch) return FIXED_PITCH | FF_MODERN;
  static const QRegularExpression sans(QStringLiteral("\\bSans\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression serif(QStringLiteral("\\bSerif\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
  if (sans.match(family).hasMatch()) return VARIABLE_PITCH | FF_SWISS;
  if (serif.match(family).hasMatch()) return VARIABLE_PITCH | FF_ROMAN;
  return VARIABLE_PITCH | FF_DONTCARE;
}

// The metrics of the font as Qt loads it; its em height is the pixel size Qt got for it.
TEXTMETRIC MeasureFont(const QFont& font, const FontFaceRecord& face, BYTE charSet) {
  const QFontMetrics metrics(font);
  const QFontInfo info(font);
  TEXTMETRIC tm{};
  tm.tmAscent = metrics.ascent();
  tm.tmDescent = metrics.descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - info.pixelSize());
  tm.tmExternalLeading = std::max(0, metrics.leading());
  tm.tmAveCharWidth = metrics.averageCharWidth();
  tm.tmMaxCharWidth = std::max(metrics.maxWidth(), tm.tmAveCharWidth);
  tm.tmWeight = info.weight();
  tm.tmItalic = info.italic() ? 1 : 0;
  BYTE tmpf = (face.pitchAndFamily & 0x0F) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH;
  if (face.fontType == TRUETYPE_FONTTYPE) tmpf |= TMPF_VECTOR | TMPF_TRUETYPE;
  tm.tmPitchAndFamily = static_cast<BYTE>(tmpf | (face.pitchAndFamily & 0xF0));
  tm.tmCharSet = charSet;
  return tm;
}

// The pixel sizes a bitmap family really has. Qt lists them only as point sizes, rounded at the
// screen's resolution, so a point size may stand for more than one pixel size: the sizes near it
// that a font of the family loads exactly are the family's. Ascending, once each.
std::vector<int> BitmapPixelSizes(const QString& family) {
  QList<int> points;
  const QStringList styles = QFontDatabase::styles(family);
  for (const QString& style : styles) points += QFontDatabase::pointSizes(family, style);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  QFont font(family);
  const auto loads = [&font](int px) {
    font.setPixelSize(px);
    return QFontInfo(font).pixelSize() == px;
  };
  std::vector<int> pixels;
  for (int pt : points) {
    const int near = static_cast<int>(std::lround(pt * dpi / 72.0));
    for (int px = std::max(1, near - 2); px <= near + 2; ++px) {
      if (loads(px)) pixels.push_back(px);
    }
  }
  // A family that lists no sizes still has the one it loads.
  if (pixels.empty()) pixels.push_back(QFontInfo(QFont(family)).pixelSize());
  std::sort(pixels.begin(), pixels.end());
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  return pixels;
}

// Qt names a family it has from several foundries "Family [Foundry]"; the font it loads names
// only the family.
QString WithoutFoundry(const QString& family) {
  const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
  return open > 0 && family.endsWith(QLatin1Char(']')) ? family.left(open) : family;
}

// The record of a family, or none for a family Qt makes up: its generic names ("Sans Serif",
// "Monospace") stand for another family, which is what a font of that name loads.
std::optional<FontFaceRecord> FaceOf(const QString& family) {
  if (QFontDatabase::isPrivateFamily(family)) return std::nullopt;
  QFont font(family);
  font.setPixelSize(kDefaultPixelSize);
  if (QFontInfo(font).family().compare(WithoutFoundry(family), Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  FontFaceRecord face;
  face.name = family.toUtf8().toStdString();
  const bool bOutline = QFontDatabase::isSmoothlyScalable(family);
  face.fontType = bOutline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
  face.pitchAndFamily = PitchAndFamilyOf(family, QFontDatabase::isFixedPitch(family));
  face.charSets = CharSetsOf(family, QRawFont::fromFont(font));
  if (bOutline) {
    face.sizes.push_back(MeasureFont(font, face, face.charSets.front()));
  } else {
    for (int px : BitmapPixelSizes(family)) {
      font.setPixelSize(px);
      face.sizes.push_back(MeasureFont(font, face, face.charSets.front()));
    }
  }
  return face;
}

std::vector<FontFaceRecord> ReadFontDatabase() {
  std::vector<FontFaceRecord> faces;
  const QStringList families = QFontDatabase::families();
  for (const QString& family : families) {
    std::optional<FontFaceRecord> face = FaceOf(family);
    if (!face) continue;
    const bool bVertical =
        std::any_of(face->charSets.begin(), face->charSets.end(), IsDoubleByteCharSet);
    faces.push_back(*face);
    // Faces of the East Asian scripts come again as their vertical-writing variant.
    if (bVertical) {
      face->name.insert(0, "@");
      faces.push_back(std::move(*face));
    }
  }
  return faces;
}

class CSystemFontCatalog : public IFontCatalog {
 public:
  std::vector<FontFaceRecord> ListFaces() const override {
    if (qGuiApp == nullptr) return {};
    std::lock_guard lock(m_mutex);
    // Reading every family loads every font: done once per application object and database.
    if (m_pApp != qGuiApp) {
      m_pApp = qGuiApp;
      m_readGeneration = -1;
      QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                       [this] { ++m_generation; });
    }
    // A change while the database is read leaves the list to be read again next time.
    const long long generation = m_generation;
    if (m_readGeneration != generation) {
      m_faces = ReadFontDatabase();
      m_readGeneration = generation;
    }
    return m_faces;
  }

 private:
  mutable std::mutex m_mutex;
  mutable QPointer<QGuiApplication> m_pApp;
  mutable std::atomic<long long> m_generation{0};
  mutable long long m_readGeneration = -1;
  mutable std::vector<FontFaceRecord> m_faces;
};

}  // namespace

const IFontCatalog& SystemFontCatalog() {
  static const CSystemFontCatalog catalog;
  return catalog;
}
