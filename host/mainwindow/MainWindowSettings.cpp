#include "host/mainwindow/MainWindowSettings.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QWidget>

#include <cstdlib>

namespace {

bool IsAbsolute(const char* szPath) {
  return szPath != nullptr && szPath[0] == '/';
}

bool OnSomeScreen(const QPoint& at) {
  for (const QScreen* pScreen : QGuiApplication::screens())
    if (pScreen->availableVirtualGeometry().contains(at)) return true;
  return false;
}

}  // namespace

QString MainWindowSettingsPath(int32_t nUser) {
  QString folder;
  if (const char* szConfig = std::getenv("XDG_CONFIG_HOME"); IsAbsolute(szConfig))
    folder = QString::fromLocal8Bit(szConfig);
  else if (const char* szHome = std::getenv("HOME"); IsAbsolute(szHome))
    folder = QString::fromLocal8Bit(szHome) + QStringLiteral("/.config");
  if (folder.isEmpty() || nUser <= 0) return {};
  return folder + QStringLiteral("/tewhost/%1/mainwindow.ini").arg(nUser);
}

bool RestoreMainWindowLayout(const QString& path, const CMainWindowLayout& layout) {
  if (path.isEmpty()) return false;
  QSettings settings(path, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return false;
  const QSize size = settings.value("window/size").toSize();
  if (size.width() >= kMainWindowMinSize && size.width() <= kMainWindowMaxSize &&
      size.height() >= kMainWindowMinSize && size.height() <= kMainWindowMaxSize)
    layout.pWindow->resize(size);
  const QVariant pos = settings.value("window/pos");
  if (pos.canConvert<QPoint>() && OnSomeScreen(pos.toPoint())) layout.pWindow->move(pos.toPoint());
  if (settings.value("window/maximized").toBool()) layout.pWindow->setWindowState(Qt::WindowMaximized);
  // Qt checks what it is given and refuses a state that is not its own.
  layout.pSplitter->restoreState(settings.value("splitter").toByteArray());
  layout.pContactsHeader->restoreState(settings.value("contacts/columns").toByteArray());
  layout.pDiscussionsHeader->restoreState(settings.value("discussions/columns").toByteArray());
  return true;
}

bool SaveMainWindowLayout(const QString& path, const CMainWindowLayout& layout) {
  if (path.isEmpty()) return false;
  QSettings settings(path, QSettings::IniFormat);
  const bool bMaximized = layout.pWindow->isMaximized();
  settings.setValue("window/maximized", bMaximized);
  if (!bMaximized) {
    settings.setValue("window/size", layout.pWindow->size());
    settings.setValue("window/pos", layout.pWindow->pos());
  }
  settings.setValue("splitter", layout.pSplitter->saveState());
  settings.setValue("contacts/columns", layout.pContactsHeader->saveState());
  settings.setValue("discussions/columns", layout.pDiscussionsHeader->saveState());
  settings.sync();
  return settings.status() == QSettings::NoError;
}
