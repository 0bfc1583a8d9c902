// A picture as an embedded object: what a picture file becomes (OleCreateFromFile) and what the
// control hands out for a picture character of its text (IRichEditOle::GetObject). In its content
// aspect it draws its image, its extent the image's size at 96 dpi; in its icon aspect it draws a
// small copy of the image above its name (IconLook.h).
//
// A container that inserts one to be shown as its content puts a picture character in its text,
// so that RTF carries it as a plain picture. One shown as an icon stays an object character and
// travels inside RTF as an object of the class filed under kPictureObjectProgId: its name and its
// image (PNG) in the package layout of rtf/OlePackage.h; read back, it shows as an icon again.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/richedit/ole/OleObjects.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace richedit {

inline constexpr CLSID CLSID_PictureObject = GuidLiteral("{5B8E2D41-7A3C-4F19-B6E0-2C9D4A1F7E35}");
inline constexpr char16_t kPictureObjectProgId[] = u"RichEdit.Picture";

// The picture of a picture object, for its container.
struct IPictureData : IUnknown {
  virtual HRESULT GetPicture(QImage* pImage, QSize* pShown) = 0;  // 3

 protected:
  ~IPictureData() = default;
};
inline constexpr IID IID_IPictureData = GuidLiteral("{5B8E2D41-7A3C-4F19-B6E0-2C9D4A1F7E36}");

// A picture object (one reference, the caller's) for an image shown at a size in pixels (empty:
// the image's own size), named as its icon says (a file's name; empty for none). Null for a null
// image.
ComPtr<IOleObject> CreatePictureObject(const QImage& image, QSize shown = QSize(),
                                       const QString& szName = QString());

// Files the picture class in the process's class registry under kPictureObjectProgId, not
// offered for insertion, so that picture objects inside RTF are read back as such. Every control
// calls it; once filed it stays. S_OK when the class is filed.
HRESULT RegisterPictureObjectClass();

// The largest picture a picture object reads back from RTF, in pixels (as bitmaps are held).
inline constexpr qint64 kMaxPicturePixels = qint64{1} << 24;

}  // namespace richedit
