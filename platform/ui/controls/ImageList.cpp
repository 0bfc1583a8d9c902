#include "platform/ui/controls/ImageList.h"

BOOL CImageList::Create(int cx, int cy) {
  if (cx <= 0 || cy <= 0) return FALSE;
  m_size = SIZE{cx, cy};
  m_icons.clear();
  return TRUE;
}

int CImageList::Add(const QIcon& icon) {
  if (icon.isNull()) return -1;
  m_icons.push_back(icon);
  return static_cast<int>(m_icons.size()) - 1;
}

int CImageList::Add(HICON hIcon) {
  return hIcon ? Add(*static_cast<const QIcon*>(hIcon)) : -1;
}

BOOL CImageList::Remove(int nImage) {
  if (nImage < 0 || nImage >= GetImageCount()) return FALSE;
  m_icons.erase(m_icons.begin() + nImage);
  return TRUE;
}

void CImageList::DeleteImageList() {
  m_icons.clear();
}

QIcon CImageList::GetIcon(int nImage) const {
  if (nImage < 0 || nImage >= GetImageCount()) return QIcon();
  return m_icons[static_cast<std::size_t>(nImage)];
}
