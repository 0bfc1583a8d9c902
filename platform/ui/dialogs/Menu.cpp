#include "platform/ui/dialogs/Menu.h"

#include "platform/text/CodePage.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/dialogs/MenuDocument.h"
#include "platform/ui/kernel/QtText.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/kernel/Wnd.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

struct CMenuAccess {
  static void MakeLayerOwned(CMenu* pMenu, HMENU hMenu) {
    pMenu->m_bLayerOwned = true;
    pMenu->m_hMenu = hMenu;
  }
};

namespace {

// What an item's action carries besides its text.
constexpr char kCommandProperty[] = "pvMenuCommand";
constexpr char kFlagsProperty[] = "pvMenuFlags";  // the MF_GRAYED / MF_DISABLED last asked for
constexpr char kDataProperty[] = "pvMenuItemData";
constexpr char kOwnerDrawnProperty[] = "pvMenuOwnerDrawn";

constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED;
constexpr UINT kNotFound = static_cast<UINT>(-1);
// Owner-drawn items are at most this many pixels in either direction.
constexpr UINT kMaxItemExtent = 4096;

// Every menu the layer made, and the objects for them. A handle the layer did not make is
// refused, so that a stale or foreign value is never taken for a QMenu.
struct CMenuRegistry {
  std::unordered_set<QMenu*> known;
  std::unordered_map<QMenu*, CMenu*> permanent;
  std::unordered_map<QMenu*, std::unique_ptr<CMenu>> layerOwned;
};

CMenuRegistry& Registry() {
  static CMenuRegistry registry;
  return registry;
}

void Forget(QMenu* pMenu) {
  CMenuRegistry& registry = Registry();
  registry.known.erase(pMenu);
  if (auto found = registry.permanent.find(pMenu); found != registry.permanent.end()) {
    found->second->m_hMenu = nullptr;
    registry.permanent.erase(found);
  }
  if (auto found = registry.layerOwned.find(pMenu); found != registry.layerOwned.end()) {
    found->second->m_hMenu = nullptr;
    registry.layerOwned.erase(found);  // deletes the layer's object
  }
}

QMenu* NewMenu(const QString& title = QString(), QMenu* pParent = nullptr) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  auto* pMenu = new QMenu(title, pParent);
  Registry().known.insert(pMenu);
  QObject::connect(pMenu, &QObject::destroyed, [pMenu] { Forget(pMenu); });
  return pMenu;
}

QMenu* KnownMenu(HMENU hMenu) {
  auto* pMenu = static_cast<QMenu*>(hMenu);
  return pMenu && Registry().known.count(pMenu) ? pMenu : nullptr;
}

void ApplyState(QAction* pAction, UINT nFlags) {
  pAction->setProperty(kFlagsProperty, nFlags & kStateFlags);
  pAction->setEnabled((nFlags & kStateFlags) == 0);
}

void ApplyCheck(QAction* pAction, bool bChecked) {
  if (bChecked) pAction->setCheckable(true);
  if (pAction->isCheckable()) pAction->setChecked(bChecked);
}

// An owner-drawn item: its size and its picture come from the CMenu holding its menu.
class COwnerDrawnItem final : public QWidget {
 public:
  COwnerDrawnItem(QMenu* pMenu, QAction* pAction) : m_pMenu(pMenu), m_pAction(pAction) {
    // The menu itself takes the pointer, so that hovering and clicking work as for its own items.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  QSize sizeHint() const override {
    if (!m_bMeasured) Measure();
    return m_size;
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    CMenu* pOwner = m_pMenu ? CMenu::FromHandlePermanent(m_pMenu.data()) : nullptr;
    if (pOwner == nullptr || m_pAction == nullptr) return;
    QPainter painter(this);
    CDC dc(&painter);
    const QPalette& palette = m_pMenu->palette();
    dc.SetBkColor(ColorRefFromQColor(palette.color(QPalette::Window)));
    dc.SetTextColor(ColorRefFromQColor(palette.color(QPalette::WindowText)));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = MenuItemCommand(m_pAction);
    dis.itemAction = ODA_DRAWENTIRE;
    if (m_pMenu->activeAction() == m_pAction) dis.itemState |= ODS_SELECTED;
    if (!m_pAction->isEnabled()) dis.itemState |= ODS_GRAYED | ODS_DISABLED;
    if (m_pAction->isChecked()) dis.itemState |= ODS_CHECKED;
    dis.hwndItem = m_pMenu.data();
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = RECT{0, 0, width(), height()};
    dis.itemData = MenuItemData(m_pAction);
    pOwner->DrawItem(&dis);
  }

 private:
  void Measure() const {
    CMenu* pOwner = m_pMenu ? CMenu::FromHandlePermanent(m_pMenu.data()) : nullptr;
    if (pOwner == nullptr || m_pAction == nullptr) return;  // asked again once someone holds it
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = MenuItemCommand(m_pAction);
    mis.itemHeight = static_cast<UINT>(fontMetrics().height() + 4);  // a text item's height
    mis.itemData = MenuItemData(m_pAction);
    pOwner->MeasureItem(&mis);
    m_size = QSize(static_cast<int>(std::min(mis.itemWidth, kMaxItemExtent)),
                   static_cast<int>(std::min(mis.itemHeight, kMaxItemExtent)));
    m_bMeasured = true;
  }

  QPointer<QMenu> m_pMenu;
  QPointer<QAction> m_pAction;
  mutable QSize m_size;
  mutable bool m_bMeasured = false;
};

struct CEntry {
  QMenu* pMenu = nullptr;  // the menu that shows the entry
  QAction* pAction = nullptr;
};

// An entry by position in this menu, or by command in it and its pop-ups (depth first, in order).
CEntry FindEntry(QMenu* pMenu, UINT nItem, UINT nFlags, int nDepth = 0) {
  if (pMenu == nullptr) return {};
  const QList<QAction*> actions = pMenu->actions();
  if (nFlags & MF_BYPOSITION) {
    if (nItem >= static_cast<UINT>(actions.size())) return {};
    return {pMenu, actions[static_cast<qsizetype>(nItem)]};
  }
  for (QAction* pAction : actions) {
    if (!pAction->isSeparator() && !pAction->menu() && MenuItemCommand(pAction) == nItem)
      return {pMenu, pAction};
    if (QMenu* pSub = pAction->menu(); pSub && nDepth < kMaxMenuDepth) {
      CEntry found = FindEntry(pSub, nItem, nFlags, nDepth + 1);
      if (found.pAction) return found;
    }
  }
  return {};
}

QAction* AddCommand(QMenu* pMenu, UINT nID, const std::string& text, UINT nFlags) {
  QAction* pAction = pMenu->addAction(QString::fromStdString(text));
  pAction->setProperty(kCommandProperty, nID);
  ApplyState(pAction, nFlags);
  ApplyCheck(pAction, (nFlags & MF_CHECKED) != 0);
  return pAction;
}

void AddEntries(QMenu* pMenu, const std::vector<CMenuEntry>& entries) {
  for (const CMenuEntry& entry : entries) {
    switch (entry.eKind) {
      case CMenuEntry::EKind::Separator:
        pMenu->addSeparator();
        break;
      case CMenuEntry::EKind::Item:
        AddCommand(pMenu, entry.nID, entry.strText, entry.nFlags);
        break;
      case CMenuEntry::EKind::Popup: {
        QMenu* pSub = NewMenu(QString::fromStdString(entry.strText), pMenu);
        pMenu->addMenu(pSub);
        ApplyState(pSub->menuAction(), entry.nFlags);
        AddEntries(pSub, entry.children);
        break;
      }
    }
  }
}

bool IsSameOrAncestor(const QMenu* pCandidate, const QMenu* pMenu) {
  for (const QObject* pObject = pMenu; pObject; pObject = pObject->parent())
    if (pObject == pCandidate) return true;
  return false;
}

// Keeps right-button presses and releases on a menu's items from the menus while a menu that only
// the left button may choose from is tracked. Outside the menus (where Qt hands the open menu the
// mouse too) a right click goes through and closes them like any click there.
class CRightButtonFilter final : public QObject {
 protected:
  bool eventFilter(QObject* pObject, QEvent* pEvent) override {
    switch (pEvent->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        const auto* pMenu = qobject_cast<QMenu*>(pObject);
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        return pMenu != nullptr && pMouse->button() == Qt::RightButton &&
               pMenu->rect().contains(pMouse->position().toPoint());
      }
      default:
        return false;
    }
  }
};

}  // namespace

// ---- the object ------------------------------------------------------------------------------

CMenu::CMenu() = default;

CMenu::~CMenu() {
  if (m_bLayerOwned) return;
  DestroyMenu();
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu) {
  QMenu* pMenu = KnownMenu(hMenu);
  if (pMenu == nullptr) return nullptr;
  auto found = Registry().permanent.find(pMenu);
  return found == Registry().permanent.end() ? nullptr : found->second;
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (CMenu* pPermanent = FromHandlePermanent(hMenu)) return pPermanent;
  QMenu* pMenu = KnownMenu(hMenu);
  if (pMenu == nullptr) return nullptr;
  std::unique_ptr<CMenu>& pWrapper = Registry().layerOwned[pMenu];
  if (!pWrapper) {
    pWrapper = std::make_unique<CMenu>();
    CMenuAccess::MakeLayerOwned(pWrapper.get(), pMenu);
  }
  return pWrapper.get();
}

BOOL CMenu::Attach(HMENU hMenu) {
  QMenu* pMenu = KnownMenu(hMenu);
  if (m_hMenu || m_bLayerOwned || pMenu == nullptr || Registry().permanent.count(pMenu))
    return FALSE;
  m_hMenu = pMenu;
  Registry().permanent[pMenu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU hMenu = m_hMenu;
  if (hMenu && !m_bLayerOwned) Registry().permanent.erase(static_cast<QMenu*>(hMenu));
  m_hMenu = nullptr;
  return hMenu;
}

BOOL CMenu::CreatePopupMenu() {
  if (m_hMenu || m_bLayerOwned) return FALSE;
  QMenu* pMenu = NewMenu();
  return pMenu ? Attach(pMenu) : FALSE;
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
  if (m_hMenu || m_bLayerOwned) return FALSE;
  const BYTE* pData = nullptr;
  UINT nSize = 0;
  std::vector<CMenuEntry> entries;
  if (!LoadResourceBytes(RT_MENU, nIDResource, &pData, &nSize) ||
      !ParseMenuDocument(pData, nSize, &entries))
    return FALSE;
  QMenu* pBar = NewMenu();
  if (pBar == nullptr) return FALSE;
  AddEntries(pBar, entries);
  return Attach(pBar);
}

BOOL CMenu::DestroyMenu() {
  QMenu* pMenu = KnownMenu(m_hMenu);
  Detach();
  if (pMenu == nullptr) return FALSE;
  delete pMenu;  // its pop-ups and items go with it
  return TRUE;
}

// ---- items -----------------------------------------------------------------------------------

CMenu* CMenu::GetSubMenu(int nPos) const {
  if (nPos < 0) return nullptr;
  const CEntry entry = FindEntry(KnownMenu(m_hMenu), static_cast<UINT>(nPos), MF_BYPOSITION);
  return entry.pAction && entry.pAction->menu() ? FromHandle(entry.pAction->menu()) : nullptr;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem) {
  QMenu* pMenu = KnownMenu(m_hMenu);
  if (pMenu == nullptr) return FALSE;
  if (nFlags & MF_SEPARATOR) {
    pMenu->addSeparator();
    return TRUE;
  }
  if (nFlags & MF_POPUP) {
    QMenu* pSub = KnownMenu(reinterpret_cast<HMENU>(nIDNewItem));
    // A menu cannot hold itself, nor one that holds it.
    if (pSub == nullptr || IsSameOrAncestor(pSub, pMenu)) return FALSE;
    pSub->setTitle(pvui::QStringFromUtf8(lpszNewItem));
    pSub->setParent(pMenu, pSub->windowFlags());  // it now goes with this menu
    pMenu->addMenu(pSub);
    ApplyState(pSub->menuAction(), nFlags);
    return TRUE;
  }
  if (nIDNewItem > 0xFFFF) return FALSE;  // a command travels in WM_COMMAND's low word
  const UINT nID = static_cast<UINT>(nIDNewItem);
  if (nFlags & MF_OWNERDRAW) {
    auto* pAction = new QWidgetAction(pMenu);
    pAction->setProperty(kCommandProperty, nID);
    pAction->setProperty(kOwnerDrawnProperty, true);
    const UINT_PTR nData = lpszNewItem ? reinterpret_cast<UINT_PTR>(lpszNewItem) : nIDNewItem;
    pAction->setProperty(kDataProperty, QVariant::fromValue<quintptr>(nData));
    pAction->setDefaultWidget(new COwnerDrawnItem(pMenu, pAction));
    ApplyState(pAction, nFlags);
    ApplyCheck(pAction, (nFlags & MF_CHECKED) != 0);
    pMenu->addAction(pAction);
    return TRUE;
  }
  AddCommand(pMenu, nID, lpszNewItem ? lpszNewItem : "", nFlags);
  return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  const CEntry entry = FindEntry(KnownMenu(m_hMenu), nIDEnableItem, nEnable & MF_BYPOSITION);
  if (entry.pAction == nullptr || entry.pAction->isSeparator()) return kNotFound;
  QAction* pAction = entry.pAction->menu() ? entry.pAction->menu()->menuAction() : entry.pAction;
  const UINT nBefore =
      pAction->isEnabled() ? MF_ENABLED : pAction->property(kFlagsProperty).toUInt();
  ApplyState(pAction, nEnable);
  return nBefore;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
  const CEntry entry = FindEntry(KnownMenu(m_hMenu), nIDCheckItem, nCheck & MF_BYPOSITION);
  if (entry.pAction == nullptr || entry.pAction->isSeparator() || entry.pAction->menu())
    return kNotFound;
  const UINT nBefore = entry.pAction->isChecked() ? MF_CHECKED : MF_UNCHECKED;
  ApplyCheck(entry.pAction, (nCheck & MF_CHECKED) != 0);
  return nBefore;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
  const CEntry entry = FindEntry(KnownMenu(m_hMenu), nID, nFlags & MF_BYPOSITION);
  if (entry.pAction == nullptr) return kNotFound;
  const QAction* pAction = entry.pAction;
  if (pAction->isSeparator()) return MF_SEPARATOR;
  UINT nState = pAction->isEnabled() ? 0 : pAction->property(kFlagsProperty).toUInt();
  if (pAction->menu()) nState |= MF_POPUP;
  if (pAction->isChecked()) nState |= MF_CHECKED;
  if (pAction->property(kOwnerDrawnProperty).toBool()) nState |= MF_OWNERDRAW;
  return nState;
}

int CMenu::GetMenuItemCount() const {
  QMenu* pMenu = KnownMenu(m_hMenu);
  return pMenu ? static_cast<int>(pMenu->actions().size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const {
  if (nPos < 0) return kNotFound;
  const CEntry entry = FindEntry(KnownMenu(m_hMenu), static_cast<UINT>(nPos), MF_BYPOSITION);
  if (entry.pAction == nullptr || entry.pAction->menu()) return kNotFound;
  return entry.pAction->isSeparator() ? 0 : MenuItemCommand(entry.pAction);
}

std::string CMenu::GetMenuString(UINT nIDItem, UINT nFlags) const {
  const CEntry entry = FindEntry(KnownMenu(m_hMenu), nIDItem, nFlags & MF_BYPOSITION);
  if (entry.pAction == nullptr || entry.pAction->isSeparator()) return {};
  return entry.pAction->text().toStdString();
}

int CMenu::GetMenuString(UINT nIDItem, char* lpString, int nMaxCount, UINT nFlags) const {
  if (lpString == nullptr || nMaxCount <= 0) return 0;
  const std::string text = GetMenuString(nIDItem, nFlags);
  return static_cast<int>(text::CopyToField(lpString, static_cast<size_t>(nMaxCount), text));
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
  const CEntry entry = FindEntry(KnownMenu(m_hMenu), nPosition, nFlags & MF_BYPOSITION);
  if (entry.pAction == nullptr) return FALSE;
  if (QMenu* pSub = entry.pAction->menu()) {
    delete pSub;  // its entry goes with it
  } else {
    entry.pMenu->removeAction(entry.pAction);
    if (entry.pAction->parent() == entry.pMenu) delete entry.pAction;
  }
  return TRUE;
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
  const CEntry entry = FindEntry(KnownMenu(m_hMenu), nPosition, nFlags & MF_BYPOSITION);
  if (entry.pAction == nullptr) return FALSE;
  if (QMenu* pSub = entry.pAction->menu()) {
    entry.pMenu->removeAction(entry.pAction);
    pSub->setParent(nullptr, pSub->windowFlags());  // whoever holds its handle has it now
    return TRUE;
  }
  return DeleteMenu(nPosition, nFlags);
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT) {
  QPointer<QMenu> pMenu = KnownMenu(m_hMenu);
  if (pMenu == nullptr || pMenu->actions().isEmpty()) return 0;
  // The window may go while the menu runs; then the command has nowhere to go.
  QPointer<QWidget> pTarget = pWnd ? static_cast<QWidget*>(pWnd->GetSafeHwnd()) : nullptr;

  QPointer<QAction> pChosen;
  const QMetaObject::Connection connection =
      QObject::connect(pMenu, &QMenu::triggered, [&pChosen](QAction* pAction) {
        if (pChosen == nullptr) pChosen = pAction;
      });
  CRightButtonFilter filter;
  const bool bLeftOnly = (nFlags & TPM_RIGHTBUTTON) == 0;
  if (bLeftOnly) qApp->installEventFilter(&filter);
  QAction* pResult = pMenu->exec(QPoint(x, y));
  if (bLeftOnly) qApp->removeEventFilter(&filter);
  if (pMenu) QObject::disconnect(connection);
  if (pChosen == nullptr) pChosen = pResult;

  const UINT nID = pChosen && !pChosen->menu() && !pChosen->isSeparator() && pChosen->isEnabled()
                       ? MenuItemCommand(pChosen)
                       : 0;
  if (nFlags & TPM_RETURNCMD) return static_cast<BOOL>(nID);
  if (nID == 0) return FALSE;
  if (pWnd && pTarget) pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
  return TRUE;
}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

// ---- inspection ------------------------------------------------------------------------------

QAction* MenuItemAction(HMENU hMenu, UINT nItem, UINT nFlags) {
  return FindEntry(KnownMenu(hMenu), nItem, nFlags & MF_BYPOSITION).pAction;
}

UINT MenuItemCommand(const QAction* pAction) {
  if (pAction == nullptr) return 0;
  return pAction->property(kCommandProperty).toUInt();
}

UINT_PTR MenuItemData(const QAction* pAction) {
  if (pAction == nullptr) return 0;
  return static_cast<UINT_PTR>(pAction->property(kDataProperty).value<quintptr>());
}
