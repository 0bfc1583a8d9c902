// What the main window keeps between runs: its size and position, whether it was maximised, the
// splitter between contacts and discussions, and both views' column widths. One INI file per
// signed-in user under the XDG config folder, beside the host's other configuration:
// $XDG_CONFIG_HOME/tewhost/<user>/mainwindow.ini (XDG_CONFIG_HOME when absolute, otherwise
// $HOME/.config). What is read back is checked: a size outside kMinSize..kMaxSize, a position
// off every screen or a state Qt does not take is left at the window's own default.
#pragma once

#include <QString>

#include <cstdint>

class QHeaderView;
class QSplitter;
class QWidget;

inline constexpr int kMainWindowMinSize = 200;
inline constexpr int kMainWindowMaxSize = 16384;

// The settings file of the user; empty when there is no config folder (no HOME).
QString MainWindowSettingsPath(int32_t nUser);

struct CMainWindowLayout {
  QWidget* pWindow = nullptr;
  QSplitter* pSplitter = nullptr;
  QHeaderView* pContactsHeader = nullptr;
  QHeaderView* pDiscussionsHeader = nullptr;
};

// Each returns false when there is no file to use (no path; for Save, a file that could not be
// written).
bool RestoreMainWindowLayout(const QString& path, const CMainWindowLayout& layout);
bool SaveMainWindowLayout(const QString& path, const CMainWindowLayout& layout);
