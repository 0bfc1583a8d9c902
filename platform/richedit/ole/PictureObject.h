// A picture as an embedded object: what a picture file becomes (OleCreateFromFile) and what the
// control hands out for a picture character of its text (IRichEditOle::GetObject). It draws its
// image in content aspect; its extent is the image's size at 96 dpi. A container that inserts one
// puts a picture character in its text, so that RTF carries it as a plain picture.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/richedit/ole/OleObjects.h"

#include <QImage>
#include <QSize>

namespace richedit {

inline constexpr CLSID CLSID_PictureObject = GuidLiteral("{5B8E2D41-7A3C-4F19-B6E0-2C9D4A1F7E35}");

// The picture of a picture object, for its container.
struct IPictureData : IUnknown {
  virtual HRESULT GetPicture(QImage* pImage, QSize* pShown) = 0;  // 3

 protected:
  ~IPictureData() = default;
};
inline constexpr IID IID_IPictureData = GuidLiteral("{5B8E2D41-7A3C-4F19-B6E0-2C9D4A1F7E36}");

// A picture object (one reference, the caller's) for an image shown at a size in pixels (empty:
// the image's own size). Null for a null image.
ComPtr<IOleObject> CreatePictureObject(const QImage& image, QSize shown = QSize());

}  // namespace richedit
