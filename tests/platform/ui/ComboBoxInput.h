// A user's input to a combo box's drop-down list, synthesized as a person gives it: a click on
// the box's arrow drops the list down; a row is picked by moving the pointer to it and clicking,
// or by walking the list with the arrow keys and pressing Enter, once the list's window has the
// focus.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWindow>

namespace pvtest {

enum class PickBy { Mouse, Keys };

inline void ClickArrow(QComboBox* pBox) {
  QStyleOptionComboBox option;
  option.initFrom(pBox);
  option.editable = pBox->isEditable();
  const QRect arrow =
      pBox->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, pBox);
  QTest::mouseClick(pBox, Qt::LeftButton, {}, arrow.center());
}

// Waits until the dropped list's window has become the focus window (the window system
// activates it after it shows: no one picks before that); false when it did not.
[[nodiscard]] inline bool WaitForDroppedList(QComboBox* pBox) {
  QWindow* pListWindow = pBox->view()->window()->windowHandle();
  return pListWindow != nullptr &&
         QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == pListWindow; });
}

// Picks row nRow of the dropped list, then lets the events that follow be handled.
inline void PickFromList(QComboBox* pBox, int nRow, PickBy by) {
  QAbstractItemView* pView = pBox->view();
  if (by == PickBy::Mouse) {
    const QModelIndex row = pView->model()->index(nRow, 0);
    pView->scrollTo(row);
    const QPoint at = pView->visualRect(row).center();
    QTest::mouseMove(pView->viewport(), at);
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, at);
  } else {
    const int nFrom = pView->currentIndex().row();
    for (int n = nFrom; n < nRow; ++n) QTest::keyClick(pView, Qt::Key_Down);
    for (int n = nFrom; n > nRow; --n) QTest::keyClick(pView, Qt::Key_Up);
    QTest::keyClick(pView, Qt::Key_Return);
  }
  QApplication::processEvents();
}

}  // namespace pvtest
