// The dialog in which a person makes a discussion (chooses its members, may give it a title) or
// changes one (its members shown chosen; add, remove, retitle).
//
// From top to bottom: a filter box (MemberFilter.h), the contacts (MemberList.h), the count of
// the chosen ("已选 3 人"), the title, OK and Cancel. OK is enabled only while someone is chosen.
// The keyboard reaches everything: the filter box has the focus on open, Down moves from it into
// the list and Up from the list's first row back; Tab goes filter, list, title, OK, Cancel;
// Enter is OK when it is enabled, Escape is Cancel. The dialog is resizable down to a minimum
// that still shows a few rows.
#pragma once

#include "host/dialogs/MemberChoice.h"
#include "host/dialogs/MemberList.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CMemberDialog : public QDialog {
 public:
  enum class Mode {
    kNew,   // an empty title names the discussion by its members
    kEdit,  // current's members are listed first; an empty title keeps the discussion's own
  };
  static constexpr int kMaxTitleLength = 127;  // characters; the directory cuts bytes
  static constexpr int kMaxFilterLength = 64;

  // pOwner, when not null, owns the dialog (it is shown over it). current.members not among the
  // candidates cannot be shown; Choice() hands them back unchanged.
  CMemberDialog(QWidget* pOwner, Mode mode, const QString& caption,
                const std::vector<CDirectoryUser>& candidates, const CMemberChoice& current,
                CMemberList::FaceSource faces);

  // What the person chose: the trimmed title and the ticked members in list order.
  CMemberChoice Choice() const;

  QLineEdit* FilterBox() const { return m_pFilter; }
  CMemberList* List() const { return m_pList; }
  QLineEdit* TitleBox() const { return m_pTitle; }
  QLabel* CountLabel() const { return m_pCount; }
  QPushButton* OkButton() const { return m_pOk; }
  QPushButton* CancelButton() const { return m_pCancel; }

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  void ChosenChanged();

  QLineEdit* m_pFilter;
  CMemberList* m_pList;
  QLabel* m_pCount;
  QLineEdit* m_pTitle;
  QDialogButtonBox* m_pButtons;
  QPushButton* m_pOk;
  QPushButton* m_pCancel;
  std::vector<int32_t> m_unlisted;  // current members the candidates do not hold
};
