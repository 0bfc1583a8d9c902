// The main window's contacts: the directory's users except the signed-in one, each with the face
// picture the host's image lists have for its state (IHostImages: three pictures per face), its
// state and its second text. The model keeps the directory's order (by number); the view sorts
// through a proxy (online first, then away, then offline; by name within each), so that a state
// change moves a row without losing the selection. Reload() is called on the host's events.
#pragma once

#include "host/directory/HostDirectory.h"
#include "host/mainwindow/RowsModel.h"
#include "platform/ui/controls/ImageList.h"

class CContactsModel : public CRowsModel<CDirectoryUser> {
 public:
  enum Column { kName, kState, kSecond, kColumns };
  // The role that sorts: online 0, away 1, offline 2, then the name.
  static constexpr int kSortRole = Qt::UserRole + 1;
  static constexpr int kUinRole = Qt::UserRole + 2;

  // pFaces: the host's large image list (may be null: no pictures).
  CContactsModel(const CHostDirectory* pDirectory, int32_t nSelfUin, CImageList* pFaces,
                 QObject* pParent);

  // Reads the directory again: rows of the same users change in place, otherwise the model is
  // reset.
  void Reload();
  const std::vector<CDirectoryUser>& Users() const { return m_rows; }
  // The contacts that are not offline.
  int OnlineCount() const;

  QVariant data(const QModelIndex& index, int nRole) const override;
  QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override;

 private:
  const CHostDirectory* m_pDirectory;
  int32_t m_nSelfUin;
  CImageList* m_pFaces;
};

// The text of a state, as the host shows it.
QString StateText(int32_t nState);
// The face picture of a face in a state, from the host's image list: face × 3 + 0 online,
// 1 offline, 2 away. Null for a list without it.
QIcon FacePicture(CImageList* pFaces, int nFace, int32_t nState);
