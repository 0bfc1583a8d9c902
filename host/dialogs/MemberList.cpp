#include "host/dialogs/MemberList.h"

#include "host/dialogs/MemberFilter.h"
#include "host/directory/UserState.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

constexpr int kUinRole = Qt::UserRole;

// The second line: what else the directory says of the user, then the number and the state.
QString DetailLine(const CDirectoryUser& user) {
  QString line;
  if (!user.secondText.empty()) line = QString::fromStdString(user.secondText) + " · ";
  return line + QString::number(user.nUin) + " · " + QString::fromUtf8(UserStateText(user.nState));
}

// The face as it is also on the selected row: a tinted face would show another state.
QIcon Untinted(const QIcon& face) {
  if (face.isNull()) return face;
  const QPixmap pixmap = face.pixmap(CMemberList::kFaceSize);
  QIcon icon(pixmap);
  icon.addPixmap(pixmap, QIcon::Selected);
  return icon;
}

}  // namespace

CMemberList::CMemberList(QWidget* pParent, FaceSource faces)
    : QTreeWidget(pParent), m_faces(std::move(faces)) {
  setColumnCount(1);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setIconSize(QSize(kFaceSize, kFaceSize));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTextElideMode(Qt::ElideRight);
  setWordWrap(false);
  // The one column is as wide as the list: a longer row is elided, never scrolled to.
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(this, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* pItem, int) {
    pItem->setCheckState(0, pItem->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
}

void CMemberList::SetUsers(const std::vector<CDirectoryUser>& users,
                           const std::vector<int32_t>& chosen) {
  clear();
  m_users = users;
  for (const CDirectoryUser& user : m_users) {
    auto* pItem = new QTreeWidgetItem(this);
    const QString name = QString::fromStdString(user.name);
    const QString detail = DetailLine(user);
    pItem->setText(0, name + QChar::LineSeparator + detail);
    pItem->setToolTip(0, name + '\n' + detail);
    if (m_faces) pItem->setIcon(0, Untinted(m_faces(user)));
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    const bool bChosen = std::find(chosen.begin(), chosen.end(), user.nUin) != chosen.end();
    pItem->setCheckState(0, bChosen ? Qt::Checked : Qt::Unchecked);
    pItem->setData(0, kUinRole, user.nUin);
  }
  updateGeometry();
}

void CMemberList::Filter(const QString& filter) {
  for (int i = 0; i < topLevelItemCount(); ++i)
    topLevelItem(i)->setHidden(!MatchesMemberFilter(m_users[std::size_t(i)], filter));
  setCurrentItem(nullptr);
  MakeShownRowCurrent();
}

bool CMemberList::MakeShownRowCurrent() {
  if (currentItem() && !currentItem()->isHidden()) return true;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (!topLevelItem(i)->isHidden()) {
      setCurrentItem(topLevelItem(i));
      return true;
    }
  return false;
}

bool CMemberList::IsFirstShownRow(const QTreeWidgetItem* pItem) const {
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (!topLevelItem(i)->isHidden()) return topLevelItem(i) == pItem;
  return false;
}

std::vector<int32_t> CMemberList::Chosen() const {
  std::vector<int32_t> chosen;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->checkState(0) == Qt::Checked) chosen.push_back(UinOf(topLevelItem(i)));
  return chosen;
}

int CMemberList::ChosenCount() const {
  return static_cast<int>(Chosen().size());
}

QSize CMemberList::RowHint(int nRow) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex index = indexFromItem(topLevelItem(nRow));
  return itemDelegateForIndex(index)->sizeHint(option, index);
}

int CMemberList::WidestRow() const {
  int nWidest = 0;
  for (int i = 0; i < topLevelItemCount(); ++i) nWidest = std::max(nWidest, RowHint(i).width());
  return nWidest;
}

QSize CMemberList::sizeHint() const {
  const int nLimit = kMaxWidthEm * fontMetrics().height();
  const int nChrome = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  const int nRow = topLevelItemCount() > 0 ? RowHint(0).height() : kFaceSize;
  const int nRows = std::clamp(topLevelItemCount(), kRowsShownAtLeast, kRowsShownAtMost);
  return {std::min(WidestRow(), nLimit) + nChrome, nRows * nRow + 2 * frameWidth()};
}

int32_t CMemberList::UinOf(const QTreeWidgetItem* pItem) {
  return pItem ? pItem->data(0, kUinRole).toInt() : 0;
}
