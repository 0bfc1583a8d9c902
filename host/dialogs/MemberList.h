// The member dialog's list of contacts: one row per user with the user's face picture, the name
// on the first line and the second text, number and state on the second, and a box to tick.
// Space toggles the current row's box, a double click the row's.
//
// The list asks to be as wide as its widest row, up to kMaxWidthEm text heights; a row wider
// than the list is elided, and every row's tooltip holds all of it. Rows the filter hides keep
// their ticks.
#pragma once

#include "host/directory/HostDirectory.h"

#include <QIcon>
#include <QTreeWidget>

#include <functional>
#include <vector>

class CMemberList : public QTreeWidget {
 public:
  // The picture beside a user's name (its face in its state); a null icon leaves the space empty.
  using FaceSource = std::function<QIcon(const CDirectoryUser&)>;

  static constexpr int kMaxWidthEm = 28;
  static constexpr int kFaceSize = 32;
  // The height the list asks for: its rows, between these.
  static constexpr int kRowsShownAtLeast = 4;
  static constexpr int kRowsShownAtMost = 12;

  CMemberList(QWidget* pParent, FaceSource faces);

  // The rows: the users in this order, those in chosen ticked.
  void SetUsers(const std::vector<CDirectoryUser>& users, const std::vector<int32_t>& chosen);
  // Hides the rows the filter does not let through (MemberFilter.h) and makes the first shown
  // row current, where Down from the filter box leads.
  void Filter(const QString& filter);
  // Makes the first shown row current when no shown row is; false when no row is shown.
  bool MakeShownRowCurrent();
  bool IsFirstShownRow(const QTreeWidgetItem* pItem) const;

  std::vector<int32_t> Chosen() const;  // in row order, hidden rows too
  int ChosenCount() const;

  // The widest row's width, elided or not.
  int WidestRow() const;
  QSize sizeHint() const override;

  static int32_t UinOf(const QTreeWidgetItem* pItem);

 private:
  QSize RowHint(int nRow) const;

  FaceSource m_faces;
  std::vector<CDirectoryUser> m_users;  // row i shows m_users[i]
};
