// CImageList: a numbered row of small pictures of one size, as list views show beside their items
// (the host hands its member images out as two of them, large and small).
//
// HIMAGELIST is the CImageList itself (FromHandle gives it back). The list does not share its
// pictures: Add copies them.
#pragma once

#include "platform/ui/kernel/UiTypes.h"

#include <vector>

#include <QIcon>

using HIMAGELIST = void*;

class PV_UI_API CImageList {
 public:
  CImageList() = default;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  static CImageList* FromHandle(HIMAGELIST hImageList) {
    return static_cast<CImageList*>(hImageList);
  }
  HIMAGELIST GetSafeHandle() { return this; }

  // An empty list of cx × cy pictures; false for a size that is not positive.
  BOOL Create(int cx, int cy);
  // Appends a picture (scaled to the list's size when drawn); its index, -1 for a null icon.
  int Add(const QIcon& icon);
  int Add(HICON hIcon);  // a QIcon*
  BOOL Remove(int nImage);
  void DeleteImageList();

  int GetImageCount() const { return static_cast<int>(m_icons.size()); }
  SIZE GetImageSize() const { return m_size; }
  // Picture nImage, or a null icon for an index out of range.
  QIcon GetIcon(int nImage) const;

 private:
  SIZE m_size{16, 16};
  std::vector<QIcon> m_icons;
};
