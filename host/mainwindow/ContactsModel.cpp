#include "host/mainwindow/ContactsModel.h"

#include "host/modules/ImagesModule.h"
#include "kestrum/Records.h"

#include <algorithm>

QString StateText(int32_t nState) {
  return nState == kStateOnline ? QStringLiteral("在线")
         : nState == kStateAway ? QStringLiteral("离开")
                                : QStringLiteral("离线");
}

QIcon FacePicture(CImageList* pFaces, int nFace, int32_t nState) {
  const int nPicture = nState == kStateOnline ? 0 : nState == kStateAway ? 2 : 1;
  const int nImage = nFace * kFacePicturesPerFace + nPicture;
  if (!pFaces || nFace < 0 || nImage >= pFaces->GetImageCount()) return {};
  return pFaces->GetIcon(nImage);
}

CContactsModel::CContactsModel(const CHostDirectory* pDirectory, int32_t nSelfUin,
                               CImageList* pFaces, QObject* pParent)
    : CRowsModel(kColumns, pParent), m_pDirectory(pDirectory), m_nSelfUin(nSelfUin),
      m_pFaces(pFaces) {
  Reload();
}

void CContactsModel::Reload() {
  std::vector<CDirectoryUser> users = m_pDirectory->Users();
  std::erase_if(users, [this](const CDirectoryUser& u) { return u.nUin == m_nSelfUin; });
  Replace(std::move(users),
          [](const CDirectoryUser& a, const CDirectoryUser& b) { return a.nUin == b.nUin; });
}

int CContactsModel::OnlineCount() const {
  return int(std::count_if(m_rows.begin(), m_rows.end(),
                           [](const CDirectoryUser& u) { return u.nState != kStateOffline; }));
}

QVariant CContactsModel::data(const QModelIndex& index, int nRole) const {
  const CDirectoryUser* pUser = RowAt(index.row());
  if (!index.isValid() || !pUser) return {};
  const CDirectoryUser& user = *pUser;
  const QString name = QString::fromStdString(user.name);
  switch (nRole) {
    case Qt::DisplayRole:
      if (index.column() == kName) return name;
      if (index.column() == kState) return StateText(user.nState);
      return QString::fromStdString(user.secondText);
    case Qt::DecorationRole:
      if (index.column() == kName) return FacePicture(m_pFaces, user.nFace, user.nState);
      return {};
    case Qt::ToolTipRole:
      // One arg call: a "%1" in a name stays as it is.
      return QStringLiteral("%1 (%2) %3").arg(name, QString::number(user.nUin),
                                              StateText(user.nState));
    case kSortRole: {
      const int nRank = user.nState == kStateOnline ? 0 : user.nState == kStateAway ? 1 : 2;
      return QString::number(nRank) + name.toCaseFolded();
    }
    case kUinRole:
      return user.nUin;
    default:
      return {};
  }
}

QVariant CContactsModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const {
  if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole) return {};
  if (nSection == kName) return QStringLiteral("联系人");
  if (nSection == kState) return QStringLiteral("状态");
  if (nSection == kSecond) return QStringLiteral("说明");
  return {};
}
