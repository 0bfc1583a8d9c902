// Pictures inside RTF (\pict): which kind the data is, how large it is shown, and decoding it
// into an image within a budget of pixels so that a small document cannot demand huge memory.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>

namespace rtf {

enum class EPictureKind { Unknown, Png, Jpeg, Dib, DeviceBitmap, Metafile };

struct CRtfPicture {
  EPictureKind eKind = EPictureKind::Unknown;
  int32_t nPicW = 0, nPicH = 0;          // \picw \pich: pixels for bitmaps, 0.01 mm for metafiles
  int32_t nGoalW = 0, nGoalH = 0;        // \picwgoal \pichgoal in twips
  int32_t nScaleX = 100, nScaleY = 100;  // \picscalex \picscaley in percent
  int32_t nBitsPixel = 1, nWidthBytes = 0;  // \wbmbitspixel \wbmwidthbytes
  QByteArray data;
};

inline constexpr int kTwipsPerPixel = 15;  // 1440 twips an inch, 96 pixels an inch
inline constexpr int kMaxShownPixels = 10000;

// The image, or a null image when the data is not drawable here (metafiles, broken data, or an
// image larger than nPixelBudget pixels).
QImage DecodePicture(const CRtfPicture& picture, int64_t nPixelBudget);
// The size the picture is shown at, in pixels; image is the decoded picture or null.
QSize ShownSize(const CRtfPicture& picture, const QImage& image);
// A bitmap info header and its bits, as \dibitmap carries them, made into a BMP file.
// Empty when the header does not describe the data.
QByteArray DibToBmpFile(const QByteArray& dib);
// What stands in for a picture that cannot be drawn: a framed grey box.
QImage MakePlaceholder(QSize size);

}  // namespace rtf
