#include "host/dialogs/MemberDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool Holds(const std::vector<int32_t>& numbers, int32_t n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// The candidates in the order the list shows them: for an edit, the current members first.
std::vector<CDirectoryUser> ListOrder(CMemberDialog::Mode mode,
                                      std::vector<CDirectoryUser> candidates,
                                      const std::vector<int32_t>& current) {
  if (mode == CMemberDialog::Mode::kEdit)
    std::stable_partition(candidates.begin(), candidates.end(),
                          [&](const CDirectoryUser& u) { return Holds(current, u.nUin); });
  return candidates;
}

}  // namespace

CMemberDialog::CMemberDialog(QWidget* pOwner, Mode mode, const QString& caption,
                             const std::vector<CDirectoryUser>& candidates,
                             const CMemberChoice& current, CMemberList::FaceSource faces)
    : QDialog(pOwner) {
  setWindowTitle(caption);
  setSizeGripEnabled(true);

  m_pFilter = new QLineEdit(this);
  m_pFilter->setObjectName(QStringLiteral("filter"));
  m_pFilter->setPlaceholderText(QStringLiteral("查找:姓名、备注或号码"));
  m_pFilter->setClearButtonEnabled(true);
  m_pFilter->setMaxLength(kMaxFilterLength);
  m_pFilter->installEventFilter(this);

  m_pList = new CMemberList(this, std::move(faces));
  m_pList->setObjectName(QStringLiteral("members"));
  m_pList->SetUsers(ListOrder(mode, candidates, current.members), current.members);
  m_pList->installEventFilter(this);
  for (int32_t nUin : current.members)
    if (std::none_of(candidates.begin(), candidates.end(),
                     [nUin](const CDirectoryUser& u) { return u.nUin == nUin; }))
      m_unlisted.push_back(nUin);

  m_pCount = new QLabel(this);
  m_pCount->setObjectName(QStringLiteral("count"));
  m_pCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  m_pTitle = new QLineEdit(QString::fromStdString(current.title), this);
  m_pTitle->setObjectName(QStringLiteral("title"));
  m_pTitle->setMaxLength(kMaxTitleLength);
  m_pTitle->setPlaceholderText(mode == Mode::kNew ? QStringLiteral("留空则以成员命名")
                                                  : QStringLiteral("留空则保留原标题"));

  m_pButtons = new QDialogButtonBox(this);
  m_pOk = m_pButtons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  m_pCancel = m_pButtons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  m_pOk->setDefault(true);
  connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* pTitleRow = new QFormLayout;
  auto* pTitleLabel = new QLabel(QStringLiteral("标题(&T):"), this);
  pTitleLabel->setBuddy(m_pTitle);
  pTitleRow->addRow(pTitleLabel, m_pTitle);

  auto* pLayout = new QVBoxLayout(this);
  pLayout->addWidget(m_pFilter);
  pLayout->addWidget(m_pList, 1);
  pLayout->addWidget(m_pCount);
  pLayout->addLayout(pTitleRow);
  pLayout->addWidget(m_pButtons);

  setTabOrder(m_pFilter, m_pList);
  setTabOrder(m_pList, m_pTitle);
  setTabOrder(m_pTitle, m_pOk);
  setTabOrder(m_pOk, m_pCancel);

  // Small enough for a small screen, large enough to show a name and a few rows.
  const int nEm = fontMetrics().height();
  m_pList->setMinimumSize(16 * nEm, CMemberList::kRowsShownAtLeast * CMemberList::kFaceSize);

  connect(m_pFilter, &QLineEdit::textChanged, m_pList, &CMemberList::Filter);
  connect(m_pList, &QTreeWidget::itemChanged, this, [this] { ChosenChanged(); });
  ChosenChanged();
  m_pList->MakeShownRowCurrent();
  m_pFilter->setFocus();
}

CMemberChoice CMemberDialog::Choice() const {
  CMemberChoice choice{m_pTitle->text().trimmed().toStdString(), m_pList->Chosen()};
  choice.members.insert(choice.members.end(), m_unlisted.begin(), m_unlisted.end());
  return choice;
}

void CMemberDialog::ChosenChanged() {
  const int nChosen = m_pList->ChosenCount();
  m_pCount->setText(QStringLiteral("已选 %1 人").arg(nChosen));
  m_pOk->setEnabled(nChosen > 0 || !m_unlisted.empty());
}

bool CMemberDialog::eventFilter(QObject* pWatched, QEvent* pEvent) {
  if (pEvent->type() != QEvent::KeyPress) return QDialog::eventFilter(pWatched, pEvent);
  const auto* pKey = static_cast<QKeyEvent*>(pEvent);
  if (pKey->modifiers() != Qt::NoModifier && pKey->modifiers() != Qt::KeypadModifier)
    return QDialog::eventFilter(pWatched, pEvent);
  if (pWatched == m_pFilter && (pKey->key() == Qt::Key_Down || pKey->key() == Qt::Key_PageDown)) {
    if (m_pList->MakeShownRowCurrent()) m_pList->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (pWatched == m_pList && pKey->key() == Qt::Key_Up &&
      m_pList->IsFirstShownRow(m_pList->currentItem())) {
    m_pFilter->setFocus(Qt::BacktabFocusReason);
    return true;
  }
  return QDialog::eventFilter(pWatched, pEvent);
}
