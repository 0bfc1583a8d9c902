// The main window's discussions: each with its title, its member count, the messages the host's
// queue holds for it (what GetDiscussCount answers) and an unread mark. A discussion is unread
// while its queue holds messages or while an arrival drew attention to its window (MarkUnread),
// until it is opened from the main window or its window is activated (ClearUnread). The view
// sorts by activity, newest first (kActivityRole): a discussion's activity is the last time an
// item was queued for it; before that, the order in which the directory got them, newest first.
#pragma once

#include "host/directory/HostDirectory.h"
#include "host/mainwindow/RowsModel.h"
#include "host/network/ItemQueues.h"

#include <map>
#include <set>

class CDiscussionsModel : public CRowsModel<CDirectoryDiscussion> {
 public:
  enum Column { kTitle, kMembers, kWaiting, kColumns };
  static constexpr int kActivityRole = Qt::UserRole + 1;
  static constexpr int kUnreadRole = Qt::UserRole + 2;

  CDiscussionsModel(const CHostDirectory* pDirectory, const CItemQueues* pQueues,
                    QObject* pParent);

  // Reads the directory again: discussions new to the model are the newest.
  void Reload();
  // A change of a discussion's queue: its count, and its activity when an item was queued.
  void QueueChanged(const GUID& id, bool bAdded);
  void MarkUnread(const GUID& id);
  void ClearUnread(const GUID& id);
  bool IsUnread(const GUID& id) const;

  // The discussion of a row; null for none.
  const CDirectoryDiscussion* At(int nRow) const { return RowAt(nRow); }

  QVariant data(const QModelIndex& index, int nRole) const override;
  QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override;

 private:
  int RowOf(const GUID& id) const;
  void RowChanged(const GUID& id);

  const CHostDirectory* m_pDirectory;
  const CItemQueues* m_pQueues;
  std::map<GUID, qint64, CGuidLess> m_activity;
  std::set<GUID, CGuidLess> m_unread;
  qint64 m_nLastActivity = 0;
};
