#include "platform/ui/controls/ComboBox.h"

#include "platform/text/CodePage.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/controls/OwnerDrawItems.h"
#include "platform/ui/kernel/QtText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {

// The height every row of a box with rows alike takes once SetItemHeight set it.
constexpr char kRowHeightProperty[] = "pvComboRowHeight";

// The box itself, a widget inside it (its edit field) or its dropped list, which is a window of
// its own, the box's child. Qt makes the list when it is first asked for: it is looked at only
// for a widget in such a window, so that focus moving elsewhere does not make every box's list.
bool IsPartOfBox(const QComboBox* pBox, const QWidget* pWidget) {
  if (!pWidget) return false;
  if (pWidget == pBox || pBox->isAncestorOf(pWidget)) return true;
  const QWidget* pWindow = pWidget->window();
  if (pWindow == pBox->window() || pWindow->parentWidget() != pBox) return false;
  const QAbstractItemView* pList = pBox->view();
  return pList && (pWidget == pList || pList->isAncestorOf(pWidget));
}

// Clears the selection of pBox and leaves the text of an edit field as it was, caret included.
void KeepNoSelection(QComboBox* pBox) {
  QLineEdit* pEdit = pBox->lineEdit();
  const QString text = pEdit ? pEdit->text() : QString();
  const int nCaret = pEdit ? pEdit->cursorPosition() : 0;
  pBox->setCurrentIndex(-1);
  if (pEdit) {
    pBox->setEditText(text);
    pEdit->setCursorPosition(nCaret);
  }
}

// The combo box widget of the layer: QComboBox with the system's notifications.
class ComboBoxWidget : public QComboBox {
 public:
  explicit ComboBoxWidget(QWidget* pParent) : QComboBox(pParent) {
    connect(this, &QComboBox::activated, this, [this](int) {
      QPointer<ComboBoxWidget> self(this);
      SendControlCommand(this, CBN_SELCHANGE);
      if (self) SendControlCommand(this, CBN_SELENDOK);
      // A pick from the list closed it: the box shows the pick now.
      if (self) SendPendingCloseUp();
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
    SendPendingCloseUp();  // the last close-up comes before the next drop-down
    if (!self) return;
    SendControlCommand(this, CBN_DROPDOWN);  // before showing: the handler may fill the list
    if (!self) return;
    PrepareList();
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
    if (m_bDropped) WidenList();
  }

  // The program closes the list (ShowDropDown): nothing is picked, the owner hears of it at once.
  void HideList() {
    QPointer<ComboBoxWidget> self(this);
    m_bClosingByProgram = true;
    hidePopup();
    if (self) m_bClosingByProgram = false;
  }

  // Whether the list scrolls when it is longer than it shows (WS_VSCROLL): the list takes it
  // when it is first shown.
  void SetListScrolls(bool bScrolls) {
    m_listScrollBar = bScrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (m_bListPrepared) view()->setVerticalScrollBarPolicy(m_listScrollBar);
  }

  bool IsDropped() const { return m_bDropped; }
  void SetRowsWidth(int nWidth) { m_nRowsWidth = nWidth; }
  int RowsWidth() const { return m_nRowsWidth; }

 protected:
  bool eventFilter(QObject* pObject, QEvent* pEvent) override {
    if (pObject == m_pListWindow && pEvent->type() == QEvent::Hide && m_bDropped) {
      m_bDropped = false;
      if (m_bClosingByProgram) {
        SendControlCommand(this, CBN_CLOSEUP);
      } else {
        // Qt hides the list before it makes a picked row current: the owner hears of the
        // close-up once the pick is made (activated), or, when nothing was picked (Escape, a
        // click elsewhere), as soon as control is back in the event loop.
        m_bCloseUpPending = true;
        QMetaObject::invokeMethod(
            this, [this] { SendPendingCloseUp(); }, Qt::QueuedConnection);
      }
    }
    return QComboBox::eventFilter(pObject, pEvent);
  }

  // The window's style lives in a property of the widget: owner drawing starts with the style.
  bool event(QEvent* pEvent) override {
    const bool bResult = QComboBox::event(pEvent);
    if (pEvent->type() == QEvent::DynamicPropertyChange && m_bListPrepared &&
        pvui::IsOwnerDrawn(this))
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
  // Typing ends the list's selection, so that the box's text is what was typed; Qt does not
  // choose the item whose text the field holds when the field loses the focus.
  void AdoptEditField() {
    setInsertPolicy(QComboBox::NoInsert);
    QLineEdit* pEdit = lineEdit();
    if (!pEdit) return;
    if (pEdit->completer()) pEdit->setCompleter(nullptr);
    if (pEdit->property("pvEditChangeHooked").toBool()) return;
    pEdit->setProperty("pvEditChangeHooked", true);
    disconnect(pEdit, &QLineEdit::editingFinished, this, nullptr);
    connect(pEdit, &QLineEdit::textEdited, this, [this](const QString&) {
      if (currentIndex() >= 0) KeepNoSelection(this);
      SendControlCommand(this, CBN_EDITCHANGE);
    });
  }

 private:
  void SendPendingCloseUp() {
    if (!m_bCloseUpPending) return;
    m_bCloseUpPending = false;
    SendControlCommand(this, CBN_CLOSEUP);
  }

  // Qt makes the list, a window with its view, the first time it is asked for; a box that never
  // drops down (most of them) makes none. The list gets the box's scroll bar and drawing then.
  void PrepareList() {
    if (m_bListPrepared) return;
    m_bListPrepared = true;
    view()->setVerticalScrollBarPolicy(m_listScrollBar);
    if (pvui::IsOwnerDrawn(this)) pvui::InstallOwnerDrawDelegate(view(), this, ODT_COMBOBOX);
  }

  bool Owns(const QWidget* pWidget) const {
    // The drop-down list is a window of its own: moving into it keeps the focus in the box.
    return IsPartOfBox(this, pWidget);
  }

  // The list window grows to the right (to the left at the screen's edge) until its rows are as
  // wide as the box asked for.
  void WidenList() {
    const int nMissing = m_nRowsWidth - view()->viewport()->width();
    if (nMissing <= 0) return;
    QRect geometry = m_pListWindow->geometry();
    geometry.setWidth(geometry.width() + nMissing);
    if (const QScreen* pScreen = m_pListWindow->screen()) {
      const QRect available = pScreen->availableGeometry();
      if (geometry.right() > available.right())
        geometry.moveRight(std::max(available.right(), available.left() + geometry.width() - 1));
    }
    m_pListWindow->setGeometry(geometry);
  }

  bool m_bDropped = false;
  bool m_bClosingByProgram = false;
  bool m_bCloseUpPending = false;  // the list closed; the owner is still to hear of it
  bool m_bListPrepared = false;
  Qt::ScrollBarPolicy m_listScrollBar = Qt::ScrollBarAsNeeded;
  int m_nRowsWidth = 0;
  QPointer<QWidget> m_pListWindow;  // the drop-down list's own window, followed while it shows
  QMetaObject::Connection m_focusConnection;
};

// The height of the selection field inside the box's frame.
int SelectionFieldHeight(const QComboBox* pBox) {
  QStyleOptionComboBox option;
  option.initFrom(pBox);
  option.editable = pBox->isEditable();
  option.frame = pBox->hasFrame();
  return pBox->style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, pBox)
      .height();
}

// Text the program puts into an edit field shows from its beginning, as the system's.
void ShowTextFromItsStart(QComboBox* pBox) {
  if (QLineEdit* pEdit = pBox->lineEdit()) pEdit->setCursorPosition(0);
}

// Makes a box editable with an edit field of our own. QComboBox::setEditable would build a
// completer over the list for the new field (with its proxy model), which the layer removes at
// once: the box completes nothing. Qt makes that completer only for a field that has none, so the
// field holds a placeholder, shared by every box and never used, while the box adopts it.
void GiveEditField(QComboBox* pBox) {
  static QPointer<QCompleter> pPlaceholder;
  if (pPlaceholder.isNull()) pPlaceholder = new QCompleter(qApp);
  auto* pEdit = new QLineEdit(pBox);
  pEdit->setPalette(pBox->palette());
  pEdit->setCompleter(pPlaceholder);
  pBox->setLineEdit(pEdit);
  pEdit->setCompleter(nullptr);
}

// The window's height for a selection field as its font makes it.
int NaturalHeight(QComboBox* pBox) {
  return pBox->sizeHint().height();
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
  if ((dwStyle & 0x3) == CBS_DROPDOWN) GiveEditField(pBox);
  AdoptControlWidget(pBox);
  static_cast<ComboBoxWidget*>(pBox)->SetListScrolls((dwStyle & WS_VSCROLL) != 0);
  RECT rcWindow = rect;
  rcWindow.bottom = rect.top + NaturalHeight(pBox);
  if (!AttachNewControl(this, pBox, rcWindow, nID, dwStyle)) return FALSE;
  const DWORD dwOwn = CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE | CBS_AUTOHSCROLL | CBS_SORT |
                      CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
  ModifyStyle(dwOwn, dwStyle & dwOwn);
  if (SendMessage(WM_CREATE) == -1) {
    DestroyWindow();
    return FALSE;
  }
  return GetWidget() != nullptr;
}

void CComboBox::SetFont(CFont* pFont, BOOL bRedraw) {
  QComboBox* pBox = GetComboBox();
  if (!pBox) return;
  // Qt hands the box's font on to its edit field and its list.
  pBox->setFont(pFont ? pFont->GetQFont() : QApplication::font());
  pBox->resize(pBox->width(), NaturalHeight(pBox));
  if (bRedraw) pBox->update();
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
  MeasureNewRow(nAt);
  return nAt;
}

void CComboBox::MeasureNewRow(int nIndex) {
  QComboBox* pBox = GetComboBox();
  pvui::MeasureOwnerDrawnRow(this, pBox->model(), nIndex, ODT_COMBOBOX, pBox->width(),
                             pBox->fontMetrics().height());
  // A height set for all rows holds for the rows that come after it too.
  pBox = GetComboBox();  // measuring may have changed the box
  const QVariant height = pBox ? pBox->property(kRowHeightProperty) : QVariant();
  if (height.isValid() && nIndex < pBox->count() && !(GetStyle() & CBS_OWNERDRAWVARIABLE))
    pBox->model()->setData(pBox->model()->index(nIndex, 0), height, pvui::kItemHeightRole);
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
  MeasureNewRow(nAt);
  return nAt;
}

int CComboBox::InsertItems(int nIndex, std::span<const ComboItem> items) {
  QComboBox* pBox = GetComboBox();
  if (!pBox || nIndex < -1 || nIndex > pBox->count()) return CB_ERR;
  const int nAt = nIndex == -1 ? pBox->count() : nIndex;
  if (items.empty()) return nAt;
  const bool bHadSelection = pBox->currentIndex() >= 0;
  const auto textOf = [](std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  };
  auto* pModel = qobject_cast<QStandardItemModel*>(pBox->model());
  if (pModel && pBox->modelColumn() == 0 && pBox->rootModelIndex() == QModelIndex()) {
    // The rows as the box's insertItem makes them, handed to the model in one go.
    QList<QStandardItem*> rows;
    rows.reserve(static_cast<qsizetype>(items.size()));
    for (const ComboItem& item : items) {
      auto* pRow = new QStandardItem(textOf(item.text));
      pRow->setData(QVariant::fromValue<qulonglong>(item.data), Qt::UserRole);
      rows.append(pRow);
    }
    pModel->invisibleRootItem()->insertRows(nAt, rows);
  } else {
    int nRow = nAt;
    for (const ComboItem& item : items)
      pBox->insertItem(nRow++, textOf(item.text), QVariant::fromValue<qulonglong>(item.data));
  }
  if (!bHadSelection && pBox->currentIndex() >= 0) KeepNoSelection(pBox);
  const int nEnd = nAt + static_cast<int>(items.size());
  if (!pvui::IsOwnerDrawn(pBox)) return nAt;
  MeasureNewRow(nAt);
  // Rows alike take the height the first one got, without asking the owner again for each.
  pBox = GetComboBox();  // measuring may have changed the box
  if (!pBox || nEnd > pBox->count()) return nAt;
  QAbstractItemModel* pRows = pBox->model();
  const QVariant height = pRows->index(nAt, 0).data(pvui::kItemHeightRole);
  const bool bAlike = !(GetStyle() & CBS_OWNERDRAWVARIABLE) && height.isValid();
  for (int nRow = nAt + 1; nRow < nEnd; ++nRow) {
    if (bAlike) {
      pRows->setData(pRows->index(nRow, 0), height, pvui::kItemHeightRole);
      continue;
    }
    MeasureNewRow(nRow);
    pBox = GetComboBox();
    if (!pBox || nEnd > pBox->count()) break;  // what is left unmeasured stays so
  }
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
  ShowTextFromItsStart(pBox);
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

int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
  QComboBox* pBox = GetComboBox();
  if (!pBox || nIndex < -1 || cyItemHeight < 1 || cyItemHeight > 0x7FFF) return CB_ERR;
  const int nHeight = static_cast<int>(cyItemHeight);
  if (nIndex == -1) {
    const int nFrame = pBox->height() - SelectionFieldHeight(pBox);
    pBox->resize(pBox->width(), nHeight + nFrame);
    return 0;
  }
  // Rows Qt draws itself keep the heights Qt gives them.
  if (!pvui::IsOwnerDrawn(pBox)) return CB_ERR;
  QAbstractItemModel* pModel = pBox->model();
  if (GetStyle() & CBS_OWNERDRAWVARIABLE) {
    if (nIndex >= pBox->count()) return CB_ERR;
    pModel->setData(pModel->index(nIndex, 0), nHeight, pvui::kItemHeightRole);
    return 0;
  }
  pBox->setProperty(kRowHeightProperty, nHeight);
  for (int n = 0; n < pBox->count(); ++n)
    pModel->setData(pModel->index(n, 0), nHeight, pvui::kItemHeightRole);
  return 0;
}

int CComboBox::GetItemHeight(int nIndex) const {
  QComboBox* pBox = GetComboBox();
  if (!pBox || nIndex < -1) return CB_ERR;
  if (nIndex == -1) return SelectionFieldHeight(pBox);
  const bool bVariable = (GetStyle() & CBS_OWNERDRAWVARIABLE) != 0;
  if (nIndex >= pBox->count()) {
    // Rows alike have their height before there are rows.
    const QVariant height = pBox->property(kRowHeightProperty);
    if (bVariable || !height.isValid()) return CB_ERR;
    return height.toInt();
  }
  if (!pvui::IsOwnerDrawn(pBox)) return pBox->view()->sizeHintForRow(nIndex);
  const QVariant height = pBox->model()->index(nIndex, 0).data(pvui::kItemHeightRole);
  return height.isValid() ? height.toInt() : pBox->fontMetrics().height();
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
  else if (auto* pOurs = dynamic_cast<ComboBoxWidget*>(pBox))
    pOurs->HideList();
  else
    pBox->hidePopup();
}

int CComboBox::SetDroppedWidth(UINT nWidth) {
  auto* pOurs = dynamic_cast<ComboBoxWidget*>(GetComboBox());
  if (!pOurs || nWidth > 0x7FFF) return CB_ERR;
  pOurs->SetRowsWidth(static_cast<int>(nWidth));
  return static_cast<int>(nWidth);
}

int CComboBox::GetDroppedWidth() const {
  auto* pOurs = dynamic_cast<ComboBoxWidget*>(GetComboBox());
  return pOurs ? pOurs->RowsWidth() : CB_ERR;
}

BOOL CComboBox::GetDroppedState() const {
  QComboBox* pBox = GetComboBox();
  if (!pBox) return FALSE;
  if (auto* pOurs = dynamic_cast<ComboBoxWidget*>(pBox)) return pOurs->IsDropped();
  return pBox->view() && pBox->view()->isVisible();
}

BOOL CComboBox::HasFocus() const {
  QComboBox* pBox = GetComboBox();
  return pBox && IsPartOfBox(pBox, QApplication::focusWidget());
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
  const LRESULT lResult = CWnd::DefWindowProc(message, wParam, lParam);
  if (message == WM_SETTEXT) {
    if (QComboBox* pBox = GetComboBox()) ShowTextFromItsStart(pBox);
  }
  return lResult;
}
