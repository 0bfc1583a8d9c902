#include "platform/ui/ComboBox.h"

#include "platform/text/CodePage.h"
#include "platform/ui/Edit.h"
#include "platform/ui/OwnerDrawItems.h"
#include "platform/ui/QtText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// The combo box widget of the layer: QComboBox with the system's notifications.
class ComboBoxWidget : public QComboBox {
 public:
  explicit ComboBoxWidget(QWidget* pParent) : QComboBox(pParent) {
    connect(this, &QComboBox::activated, this, [this](int) {
      QPointer<ComboBoxWidget> self(this);
      SendControlCommand(this, CBN_SELCHANGE);
      if (self) SendControlCommand(this, CBN_SELENDOK);
    });
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* pOld, QWidget* pNew) {
          const bool bHadFocus = Owns(pOld);
          const bool bHasFocus = Owns(pNew);
          if (bHadFocus && !bHasFocus) SendControlCommand(this, CBN_KILLFOCUS);
          if (bHasFocus && !bHadFocus) SendControlCommand(this, CBN_SETFOCUS);
        });
  }

  // The focus moves away and the list's window hides while QWidget's destructor runs, when this
  // is no longer a combo box.
  ~ComboBoxWidget() override {
    disconnect(m_focusConnection);
    if (m_pListWindow) m_pListWindow->removeEventFilter(this);
  }

  void showPopup() override {
    if (m_bDropped) return;
    QPointer<ComboBoxWidget> self(this);
    SendControlCommand(this, CBN_DROPDOWN);  // before showing: the handler may fill the list
    if (!self) return;
    // The list is dropped while its window shows, however that window closes: by hidePopup, or
    // by Qt itself (another application activated, a click elsewhere, every pop-up closed).
    QWidget* pListWindow = view()->window();
    if (pListWindow != m_pListWindow) {
      if (m_pListWindow) m_pListWindow->removeEventFilter(this);
      m_pListWindow = pListWindow;
      m_pListWindow->installEventFilter(this);
    }
    QComboBox::showPopup();
    // Qt does not open an empty list.
    m_bDropped = m_pListWindow && m_pListWindow->isVisible();
  }

  bool IsDropped() const { return m_bDropped; }

 protected:
  bool eventFilter(QObject* pObject, QEvent* pEvent) override {
    if (pObject == m_pListWindow && pEvent->type() == QEvent::Hide && m_bDropped) {
      m_bDropped = false;
      SendControlCommand(this, CBN_CLOSEUP);
    }
    return QComboBox::eventFilter(pObject, pEvent);
  }

  // The window's style lives in a property of the widget: owner drawing starts with the style.
  bool event(QEvent* pEvent) override {
    const bool bResult = QComboBox::event(pEvent);
    if (pEvent->type() == QEvent::DynamicPropertyChange && pvui::IsOwnerDrawn(this))
      pvui::InstallOwnerDrawDelegate(view(), this, ODT_COMBOBOX);
    return bResult;
  }

  // An editable box gets its edit field after construction (the template sets "editable").
  void childEvent(QChildEvent* pEvent) override {
    QComboBox::childEvent(pEvent);
    if (pEvent->type() == QEvent::ChildPolished) AdoptEditField();
  }

 public:
  // The edit field behaves as the system's: it tells the parent of typing, completes nothing
  // from the list (Qt would complete "1" to "10" in a size box) and adds no item on Enter.
  void AdoptEditField() {
    setInsertPolicy(QComboBox::NoInsert);
    QLineEdit* pEdit = lineEdit();
    if (!pEdit) return;
    if (pEdit->completer()) pEdit->setCompleter(nullptr);
    if (pEdit->property("pvEditChangeHooked").toBool()) return;
    pEdit->setProperty("pvEditChangeHooked", true);
    connect(pEdit, &QLineEdit::textEdited, this,
            [this](const QString&) { SendControlCommand(this, CBN_EDITCHANGE); });
  }

 private:
  bool Owns(const QWidget* pWidget) const {
    // The drop-down list is a window of its own: moving into it keeps the focus in the box.
    return pWidget && (pWidget == this || isAncestorOf(pWidget) ||
                       (view() && (pWidget == view() || view()->isAncestorOf(pWidget))));
  }

  bool m_bDropped = false;
  QPointer<QWidget> m_pListWindow;  // the drop-down list's own window, followed while it shows
  QMetaObject::Connection m_focusConnection;
};

// Clears the selection of pBox and leaves the text of an edit field as it was.
void KeepNoSelection(QComboBox* pBox) {
  const QString text = pBox->isEditable() ? pBox->currentText() : QString();
  pBox->setCurrentIndex(-1);
  if (pBox->isEditable()) pBox->setEditText(text);
}

}  // namespace

QWidget* CComboBox::CreateControlWidget(QWidget* pParent) {
  return new ComboBoxWidget(pParent);
}

void CComboBox::AdoptControlWidget(QWidget* pBox) {
  if (auto* pOurs = dynamic_cast<ComboBoxWidget*>(pBox)) pOurs->AdoptEditField();
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (m_hWnd || !pParentWnd || !pParentWnd->GetWidget()) return FALSE;
  auto* pBox = static_cast<QComboBox*>(CreateControlWidget(pParentWnd->GetWidget()));
  pBox->setEditable((dwStyle & 0x3) == CBS_DROPDOWN);
  AdoptControlWidget(pBox);
  if (!AttachNewControl(this, pBox, rect, nID, dwStyle)) return FALSE;
  const DWORD dwOwn = CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE | CBS_SORT | CBS_HASSTRINGS;
  ModifyStyle(dwOwn, dwStyle & dwOwn);
  return TRUE;
}

QComboBox* CComboBox::GetComboBox() const {
  return qobject_cast<QComboBox*>(GetWidget());
}

int CComboBox::AddString(const char* lpszString) {
  QComboBox* pBox = GetComboBox();
  if (!pBox) return CB_ERR;
  if (!(GetStyle() & CBS_SORT)) return InsertString(-1, lpszString);
  // The new item goes in at the end, takes part in the comparisons with its index, then moves to
  // its place before it is measured.
  const bool bHadSelection = pBox->currentIndex() >= 0;
  pBox->insertItem(pBox->count(), pvui::QStringFromUtf8(lpszString),
                   QVariant::fromValue<qulonglong>(0));
  const int nAt = SortedPlaceOfLast();
  pBox = GetComboBox();  // a comparison may have destroyed the box
  if (!pBox) return CB_ERR;
  if (nAt != pBox->count() - 1) {
    pBox->removeItem(pBox->count() - 1);
    pBox->insertItem(nAt, pvui::QStringFromUtf8(lpszString), QVariant::fromValue<qulonglong>(0));
  }
  if (!bHadSelection && pBox->currentIndex() >= 0) KeepNoSelection(pBox);
  pvui::MeasureOwnerDrawnRow(this, pBox->model(), nAt, ODT_COMBOBOX, pBox->width(),
                             pBox->fontMetrics().height());
  return nAt;
}

int CComboBox::SortedPlaceOfLast() {
  QComboBox* pBox = GetComboBox();
  const int nLast = pBox->count() - 1;
  for (int n = 0; n < nLast; ++n) {
    COMPAREITEMSTRUCT cis{};
    cis.CtlType = ODT_COMBOBOX;
    cis.CtlID = static_cast<UINT>(GetDlgCtrlID());
    cis.hwndItem = m_hWnd;
    cis.itemID1 = static_cast<UINT>(nLast);
    cis.itemData1 = GetItemData(nLast);
    cis.itemID2 = static_cast<UINT>(n);
    cis.itemData2 = GetItemData(n);
    const int nOrder = CompareItem(&cis);
    // A comparison that changed the box ends the search, its answer void: the new item stays last.
    if (!GetComboBox() || GetComboBox()->count() != nLast + 1) return GetCount() - 1;
    if (nOrder < 0) return n;
  }
  return nLast;
}

int CComboBox::InsertString(int nIndex, const char* lpszString) {
  QComboBox* pBox = GetComboBox();
  if (!pBox || nIndex < -1 || nIndex > pBox->count()) return CB_ERR;
  const int nAt = nIndex == -1 ? pBox->count() : nIndex;
  const bool bHadSelection = pBox->currentIndex() >= 0;
  pBox->insertItem(nAt, pvui::QStringFromUtf8(lpszString), QVariant::fromValue<qulonglong>(0));
  // Adding never selects (Qt selects the first item of a list that was empty).
  if (!bHadSelection && pBox->currentIndex() >= 0) KeepNoSelection(pBox);
  pvui::MeasureOwnerDrawnRow(this, pBox->model(), nAt, ODT_COMBOBOX, pBox->width(),
                             pBox->fontMetrics().height());
  return nAt;
}

int CComboBox::DeleteString(UINT nIndex) {
  QComboBox* pBox = GetComboBox();
  if (!pBox || nIndex >= static_cast<UINT>(pBox->count())) return CB_ERR;
  ReleaseItem(static_cast<int>(nIndex));
  pBox = GetComboBox();  // DeleteItem may have changed the box
  if (!pBox || nIndex >= static_cast<UINT>(pBox->count())) return CB_ERR;
  const bool bWasSelected = pBox->currentIndex() == static_cast<int>(nIndex);
  pBox->removeItem(static_cast<int>(nIndex));
  // Deleting the selected item leaves no selection (Qt would select a neighbour).
  if (bWasSelected) KeepNoSelection(pBox);
  return pBox->count();
}

void CComboBox::ResetContent() {
  for (int n = 0; n < GetCount(); ++n) ReleaseItem(n);
  if (QComboBox* pBox = GetComboBox()) {
    pBox->clear();
    if (pBox->isEditable()) pBox->clearEditText();
  }
}

int CComboBox::GetCount() const {
  QComboBox* pBox = GetComboBox();
  return pBox ? pBox->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
  QComboBox* pBox = GetComboBox();
  if (!pBox) return CB_ERR;
  const int nIndex = pBox->currentIndex();
  return nIndex >= 0 ? nIndex : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect) {
  QComboBox* pBox = GetComboBox();
  if (!pBox) return CB_ERR;
  if (nSelect < 0 || nSelect >= pBox->count()) {
    pBox->setCurrentIndex(-1);
    if (pBox->isEditable()) pBox->clearEditText();
    return CB_ERR;
  }
  pBox->setCurrentIndex(nSelect);
  return nSelect;
}

int CComboBox::GetLBTextLen(int nIndex) const {
  std::string text;
  return GetLBText(nIndex, text);
}

int CComboBox::GetLBText(int nIndex, std::string& rString) const {
  rString.clear();
  QComboBox* pBox = GetComboBox();
  if (!pBox || nIndex < 0 || nIndex >= pBox->count()) return CB_ERR;
  rString = pBox->itemText(nIndex).toStdString();
  return static_cast<int>(rString.size());
}

int CComboBox::GetLBText(int nIndex, char* lpszText, int nMaxCount) const {
  std::string text;
  if (GetLBText(nIndex, text) == CB_ERR) {
    if (lpszText && nMaxCount > 0) lpszText[0] = '\0';
    return CB_ERR;
  }
  if (!lpszText || nMaxCount <= 0) return CB_ERR;
  return static_cast<int>(text::CopyToField(lpszText, static_cast<std::size_t>(nMaxCount), text));
}

int CComboBox::FindString(int nStartAfter, const char* lpszString) const {
  return FindItem(nStartAfter, lpszString, false);
}

int CComboBox::FindStringExact(int nStartAfter, const char* lpszString) const {
  return FindItem(nStartAfter, lpszString, true);
}

int CComboBox::FindItem(int nStartAfter, const char* lpszString, bool bExact) const {
  QComboBox* pBox = GetComboBox();
  if (!pBox || !lpszString) return CB_ERR;
  const int nCount = pBox->count();
  if (nCount == 0) return CB_ERR;
  const QString wanted = QString::fromUtf8(lpszString);
  // A start out of range searches the whole list from the top, as -1 does.
  const int nFirst = (nStartAfter >= 0 && nStartAfter < nCount) ? nStartAfter + 1 : 0;
  for (int n = 0; n < nCount; ++n) {
    const int nIndex = (nFirst + n) % nCount;
    const QString text = pBox->itemText(nIndex);
    const bool bMatch = bExact ? text.compare(wanted, Qt::CaseInsensitive) == 0
                               : text.startsWith(wanted, Qt::CaseInsensitive);
    if (bMatch) return nIndex;
  }
  return CB_ERR;
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
  QComboBox* pBox = GetComboBox();
  if (!pBox || nIndex < 0 || nIndex >= pBox->count()) return CB_ERR;
  pBox->setItemData(nIndex, QVariant::fromValue<qulonglong>(dwItemData), Qt::UserRole);
  return 0;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const {
  QComboBox* pBox = GetComboBox();
  if (!pBox || nIndex < 0 || nIndex >= pBox->count()) return static_cast<DWORD_PTR>(CB_ERR);
  return static_cast<DWORD_PTR>(pBox->itemData(nIndex, Qt::UserRole).toULongLong());
}

BOOL CComboBox::LimitText(int nMaxChars) {
  QComboBox* pBox = GetComboBox();
  if (!pBox || !pBox->lineEdit() || nMaxChars < 0) return FALSE;
  pBox->lineEdit()->setMaxLength(nMaxChars == 0 ? 32767 : nMaxChars);
  return TRUE;
}

DWORD CComboBox::GetEditSel() const {
  QComboBox* pBox = GetComboBox();
  if (!pBox || !pBox->lineEdit()) return static_cast<DWORD>(CB_ERR);
  int nStart = 0;
  int nEnd = 0;
  GetLineEditSelection(pBox->lineEdit(), nStart, nEnd);
  return static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(nStart), static_cast<WORD>(nEnd)));
}

BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) {
  QComboBox* pBox = GetComboBox();
  if (!pBox || !pBox->lineEdit()) return FALSE;
  SetLineEditSelection(pBox->lineEdit(), nStartChar, nEndChar);
  return TRUE;
}

void CComboBox::ShowDropDown(BOOL bShowIt) {
  QComboBox* pBox = GetComboBox();
  if (!pBox) return;
  if (bShowIt)
    pBox->showPopup();
  else
    pBox->hidePopup();
}

BOOL CComboBox::GetDroppedState() const {
  QComboBox* pBox = GetComboBox();
  if (!pBox) return FALSE;
  if (auto* pOurs = dynamic_cast<ComboBoxWidget*>(pBox)) return pOurs->IsDropped();
  return pBox->view() && pBox->view()->isVisible();
}

void CComboBox::ReleaseItem(int nIndex) {
  QComboBox* pBox = GetComboBox();
  if (!pBox || nIndex < 0 || nIndex >= pBox->count()) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = ODT_COMBOBOX;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID());
  dis.itemID = static_cast<UINT>(nIndex);
  dis.hwndItem = m_hWnd;
  dis.itemData = GetItemData(nIndex);
  if (dis.itemData != 0) DeleteItem(&dis);
}

void CComboBox::DrawItem(DRAWITEMSTRUCT*) {}

void CComboBox::MeasureItem(MEASUREITEMSTRUCT*) {}

int CComboBox::CompareItem(COMPAREITEMSTRUCT* lpCompareItemStruct) {
  QComboBox* pBox = GetComboBox();
  if (!pBox || !lpCompareItemStruct) return 0;
  const QString first = pBox->itemText(static_cast<int>(lpCompareItemStruct->itemID1));
  const QString second = pBox->itemText(static_cast<int>(lpCompareItemStruct->itemID2));
  const int nOrder = first.compare(second, Qt::CaseInsensitive);
  return nOrder < 0 ? -1 : nOrder > 0 ? 1 : 0;
}

void CComboBox::DeleteItem(DELETEITEMSTRUCT*) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (pvui::HandOwnerDrawToControl(this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The items go with the window: each one's data passes through DeleteItem while it is there.
  if (message == WM_DESTROY) {
    for (int n = 0; n < GetCount(); ++n) ReleaseItem(n);
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}
