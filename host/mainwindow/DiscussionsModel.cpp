#include "host/mainwindow/DiscussionsModel.h"

#include <QFont>

CDiscussionsModel::CDiscussionsModel(const CHostDirectory* pDirectory, const CItemQueues* pQueues,
                                     QObject* pParent)
    : CRowsModel(kColumns, pParent), m_pDirectory(pDirectory), m_pQueues(pQueues) {
  Reload();
}

void CDiscussionsModel::Reload() {
  std::vector<CDirectoryDiscussion> discussions = m_pDirectory->Discussions();
  for (const CDirectoryDiscussion& d : discussions)
    if (!m_activity.count(d.id)) m_activity[d.id] = ++m_nLastActivity;
  Replace(std::move(discussions), [](const CDirectoryDiscussion& a,
                                     const CDirectoryDiscussion& b) { return a.id == b.id; });
}

void CDiscussionsModel::QueueChanged(const GUID& id, bool bAdded) {
  if (bAdded) m_activity[id] = ++m_nLastActivity;
  RowChanged(id);
}

void CDiscussionsModel::MarkUnread(const GUID& id) {
  if (m_unread.insert(id).second) RowChanged(id);
}

void CDiscussionsModel::ClearUnread(const GUID& id) {
  if (m_unread.erase(id)) RowChanged(id);
}

bool CDiscussionsModel::IsUnread(const GUID& id) const {
  return m_unread.count(id) || m_pQueues->Count(id) > 0;
}

int CDiscussionsModel::RowOf(const GUID& id) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].id == id) return int(i);
  return -1;
}

void CDiscussionsModel::RowChanged(const GUID& id) {
  const int nRow = RowOf(id);
  if (nRow >= 0) emit dataChanged(index(nRow, 0), index(nRow, kColumns - 1));
}

QVariant CDiscussionsModel::data(const QModelIndex& index, int nRole) const {
  const CDirectoryDiscussion* pDiscussion = At(index.row());
  if (!index.isValid() || !pDiscussion) return {};
  const bool bUnread = IsUnread(pDiscussion->id);
  const std::size_t nWaiting = m_pQueues->Count(pDiscussion->id);
  switch (nRole) {
    case Qt::DisplayRole:
      if (index.column() == kTitle)
        return (bUnread ? QStringLiteral("● ") : QString()) +
               QString::fromStdString(pDiscussion->title);
      if (index.column() == kMembers) return int(pDiscussion->members.size());
      return nWaiting ? QVariant(qulonglong(nWaiting)) : QVariant(QString());
    case Qt::FontRole: {
      if (!bUnread) return {};
      QFont font;
      font.setBold(true);
      return font;
    }
    case Qt::ToolTipRole:
      return QStringLiteral("%1 人, %2 条消息等待").arg(pDiscussion->members.size()).arg(nWaiting);
    case Qt::TextAlignmentRole:
      return index.column() == kTitle ? QVariant() : QVariant(Qt::AlignCenter);
    case kActivityRole: {
      auto it = m_activity.find(pDiscussion->id);
      return it == m_activity.end() ? qint64(0) : it->second;
    }
    case kUnreadRole:
      return bUnread;
    default:
      return {};
  }
}

QVariant CDiscussionsModel::headerData(int nSection, Qt::Orientation orientation,
                                       int nRole) const {
  if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole) return {};
  if (nSection == kTitle) return QStringLiteral("讨论");
  if (nSection == kMembers) return QStringLiteral("成员");
  if (nSection == kWaiting) return QStringLiteral("待读");
  return {};
}
