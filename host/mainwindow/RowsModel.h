// What the main window's two models share: a table of rows read afresh from the directory, where
// a reload of the same rows in the same order changes them in place (so views keep their
// selection and current row) and any other reload resets the model.
#pragma once

#include <QAbstractTableModel>

#include <algorithm>
#include <vector>

template <class Row>
class CRowsModel : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(m_rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : m_nColumns;
  }
  // The row at nRow; null for none.
  const Row* RowAt(int nRow) const {
    return nRow >= 0 && nRow < rowCount() ? &m_rows[std::size_t(nRow)] : nullptr;
  }

 protected:
  CRowsModel(int nColumns, QObject* pParent) : QAbstractTableModel(pParent), m_nColumns(nColumns) {}

  // sameRow(a, b): whether a and b are the same item (a user, a discussion).
  template <class SameRow>
  void Replace(std::vector<Row> rows, SameRow sameRow) {
    const bool bSameRows = rows.size() == m_rows.size() &&
                           std::equal(rows.begin(), rows.end(), m_rows.begin(), sameRow);
    if (!bSameRows) beginResetModel();
    m_rows = std::move(rows);
    if (!bSameRows)
      endResetModel();
    else if (!m_rows.empty())
      emit dataChanged(index(0, 0), index(rowCount() - 1, m_nColumns - 1));
  }

  std::vector<Row> m_rows;

 private:
  int m_nColumns;
};
