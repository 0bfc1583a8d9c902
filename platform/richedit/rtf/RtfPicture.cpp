/*
 * Decodes the data of an RTF picture into an image and works out the size to show it at.
 * DecodePicture picks the path by kind: PNG and JPEG go straight to Qt's image reader, a bitmap
 * without a file header first gets one from DibToBmpFile, and headerless rows are unpacked by
 * hand. Each path compares the image's dimensions with the pixel budget before it allocates
 * pixels. ShownSize works without a decoded image too, so a placeholder can take the picture's
 * place.
 */
#include "platform/richedit/rtf/RtfPicture.h"

#include "platform/richedit/rtf/LittleEndian.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace rtf {

namespace {

// Does no bounds check of its own: DibToBmpFile compares the header size with the data before it
// reads a field.
uint32_t ReadU32(const QByteArray& bytes, qsizetype nOffset) {
  return ReadLe32(bytes.constData() + nOffset);
}
uint16_t ReadU16(const QByteArray& bytes, qsizetype nOffset) {
  return ReadLe16(bytes.constData() + nOffset);
}

QImage ReadWithBudget(const QByteArray& file, const char* szFormat, int64_t nPixelBudget) {
  QBuffer buffer;
  buffer.setData(file);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, szFormat);
  // The format comes from the RTF control word alone, so data of another type fails to decode
  // instead of being guessed at.
  reader.setDecideFormatFromContent(false);
  // Four bytes a pixel, converted to megabytes: a budget of 1048576 pixels gives a limit of 4. The
  // lower bound of 1 matters because Qt takes 0 as no limit.
  reader.setAllocationLimit(
      static_cast<int>(std::clamp<int64_t>(nPixelBudget * 4 / (1 << 20), 1, 1024)));
  const QSize size = reader.size();
  if (!size.isValid() || static_cast<int64_t>(size.width()) * size.height() > nPixelBudget)
    return QImage();
  return reader.read();
}

// A device-dependent bitmap (\wbitmap) is rows of bits, top row first, with no header at all.
QImage ReadDeviceBitmap(const CRtfPicture& picture, int64_t nPixelBudget) {
  const int nWidth = picture.nPicW, nHeight = picture.nPicH;
  if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxShownPixels || nHeight > kMaxShownPixels ||
      static_cast<int64_t>(nWidth) * nHeight > nPixelBudget)
    return QImage();
  const int nBits = picture.nBitsPixel;
  if (nBits != 1 && nBits != 24 && nBits != 32) return QImage();
  // Bytes that hold pixels in one row, rounded up: 17 pixels of 1 bit need 3. Without a stated row
  // width the row is padded to an even count, here 4.
  const int64_t nNeeded = (static_cast<int64_t>(nWidth) * nBits + 7) / 8;
  const int64_t nStride = picture.nWidthBytes > 0 ? picture.nWidthBytes : (nNeeded + 1) / 2 * 2;
  // Guards the row copies below: a row must hold its pixels, and all rows must lie inside the
  // data.
  if (nStride < nNeeded || nStride * nHeight > picture.data.size()) return QImage();
  QImage image(nWidth, nHeight, nBits == 1 ? QImage::Format_Mono : QImage::Format_RGB32);
  if (image.isNull()) return image;
  if (nBits == 1) image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < nHeight; ++y) {
    const uint8_t* pRow = reinterpret_cast<const uint8_t*>(picture.data.constData()) + y * nStride;
    if (nBits == 1) {
      std::memcpy(image.scanLine(y), pRow, static_cast<std::size_t>(nNeeded));
      continue;
    }
    QRgb* pOut = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Pixels are stored blue, green, red; with 32 bits the fourth byte is stepped over.
    const int nStep = nBits / 8;
    for (int x = 0; x < nWidth; ++x)
      pOut[x] = qRgb(pRow[x * nStep + 2], pRow[x * nStep + 1], pRow[x * nStep]);
  }
  return image;
}

}  // namespace

QByteArray DibToBmpFile(const QByteArray& dib) {
  if (dib.size() < 12) return QByteArray();
  const uint32_t nHeaderSize = ReadU32(dib, 0);
  if (nHeaderSize < 12 || nHeaderSize > static_cast<uint32_t>(dib.size())) return QByteArray();
  uint64_t nPalette = 0;
  if (nHeaderSize == 12) {  // the old core header: 3-byte palette entries
    const uint16_t nBits = ReadU16(dib, 10);
    if (nBits <= 8) nPalette = (uint64_t{1} << nBits) * 3;
  } else {
    if (nHeaderSize < 40) return QByteArray();
    const uint16_t nBits = ReadU16(dib, 14);
    const uint32_t nCompression = ReadU32(dib, 16);
    const uint32_t nUsed = ReadU32(dib, 32);
    uint64_t nColours = nUsed;
    // A count of zero means the full palette for the depth. With 8 bits and a 40-byte header that
    // is 256 entries of 4 bytes, so the pixels start at 14 + 40 + 1024 = 1078.
    if (nColours == 0 && nBits <= 8) nColours = uint64_t{1} << nBits;
    nPalette = nColours * 4;
    // Only the 40-byte header is followed by separate masks; longer headers hold them inside,
    // where nHeaderSize already counts them.
    if (nHeaderSize == 40 && nCompression == 3) nPalette += 12;  // three colour masks
    if (nHeaderSize == 40 && nCompression == 6) nPalette += 16;
  }
  const uint64_t nBitsOffset = 14 + uint64_t{nHeaderSize} + nPalette;
  // The sum is done in 64 bits so that a huge colour count cannot wrap round and pass this test.
  if (nBitsOffset > 14 + static_cast<uint64_t>(dib.size())) return QByteArray();
  QByteArray file;
  file.reserve(dib.size() + 14);
  file.append("BM");
  AppendLe32(&file, static_cast<uint32_t>(14 + dib.size()));
  AppendLe32(&file, 0);
  AppendLe32(&file, static_cast<uint32_t>(nBitsOffset));
  file.append(dib);
  return file;
}

QImage DecodePicture(const CRtfPicture& picture, int64_t nPixelBudget) {
  if (picture.data.isEmpty() || nPixelBudget <= 0) return QImage();
  switch (picture.eKind) {
    case EPictureKind::Png:
      return ReadWithBudget(picture.data, "png", nPixelBudget);
    case EPictureKind::Jpeg:
      return ReadWithBudget(picture.data, "jpeg", nPixelBudget);
    case EPictureKind::Dib: {
      const QByteArray file = DibToBmpFile(picture.data);
      return file.isEmpty() ? QImage() : ReadWithBudget(file, "bmp", nPixelBudget);
    }
    case EPictureKind::DeviceBitmap: {
      // Some writers put a full info header in \wbitmap data too.
      const QByteArray file = DibToBmpFile(picture.data);
      if (!file.isEmpty()) {
        QImage image = ReadWithBudget(file, "bmp", nPixelBudget);
        if (!image.isNull()) return image;
      }
      return ReadDeviceBitmap(picture, nPixelBudget);
    }
    case EPictureKind::Metafile:
    case EPictureKind::Unknown:
      break;
  }
  return QImage();
}

QSize ShownSize(const CRtfPicture& picture, const QImage& image) {
  auto scaled = [](int64_t nPixels, int32_t nScale) {
    const int64_t nValue = nPixels * (nScale > 0 ? nScale : 100) / 100;
    return static_cast<int>(std::clamp<int64_t>(nValue, 1, kMaxShownPixels));
  };
  // The goal size wins over the stated size, and that over the decoded image; 32 pixels is the
  // last resort. A goal of 1440 twips gives (1440 + 7) / 15 = 96 pixels, and a scale of 50 makes
  // it 48.
  auto axis = [&](int32_t nGoal, int32_t nPic, int nImage, int32_t nScale) {
    if (nGoal > 0) return scaled((int64_t{nGoal} + kTwipsPerPixel / 2) / kTwipsPerPixel, nScale);
    if (nPic > 0) {
      // A metafile's \picw is in hundredths of a millimetre; a bitmap's is in pixels.
      const int64_t nPixels = picture.eKind == EPictureKind::Metafile
                                  ? (int64_t{nPic} * 96 + 1270) / 2540
                                  : int64_t{nPic};
      return scaled(nPixels, nScale);
    }
    return scaled(nImage > 0 ? nImage : 32, nScale);
  };
  return QSize(axis(picture.nGoalW, picture.nPicW, image.width(), picture.nScaleX),
               axis(picture.nGoalH, picture.nPicH, image.height(), picture.nScaleY));
}

QImage MakePlaceholder(QSize size) {
  // The box is drawn small and shown at the picture's size: memory does not grow with it.
  const QSize drawn(std::clamp(size.width(), 1, 64), std::clamp(size.height(), 1, 64));
  QImage image(drawn, QImage::Format_RGB32);
  image.fill(QColor(0xe0, 0xe0, 0xe0));
  for (int x = 0; x < drawn.width(); ++x) {
    image.setPixel(x, 0, qRgb(0x80, 0x80, 0x80));
    image.setPixel(x, drawn.height() - 1, qRgb(0x80, 0x80, 0x80));
  }
  for (int y = 0; y < drawn.height(); ++y) {
    image.setPixel(0, y, qRgb(0x80, 0x80, 0x80));
    image.setPixel(drawn.width() - 1, y, qRgb(0x80, 0x80, 0x80));
  }
  return image;
}

}  // namespace rtf
