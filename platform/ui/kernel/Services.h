// Everything the window layer does that would block a test or reach outside the process: message
// boxes, the file-open, font and insert-object dialogs, shell open, window flashing, the active
// window, the wait cursor and clipboard text. They go through one replaceable object,
// IUiServices: the Qt defaults serve unless another is set (tests set a recording one).
//
// Texts are UTF-8 throughout.
#pragma once

#include "platform/com/Guid.h"
#include "platform/ui/kernel/Messages.h"
#include "platform/ui/kernel/UiTypes.h"

#include <QStringList>
#include <QUrl>

#include <string>
#include <vector>

// Message box styles beyond those of platform/ui/kernel/Messages.h.
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONMASK = 0x000000F0;

// File-open flags.
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// Font dialog flags.
inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_PRINTERFONTS = 0x00000002;
inline constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
inline constexpr DWORD CF_EFFECTS = 0x00000100;
inline constexpr DWORD CF_NOVECTORFONTS = 0x00000800;
inline constexpr DWORD CF_LIMITSIZE = 0x00002000;

// Character effects of the font dialog's record: the same bits as the rich text's character
// format.
inline constexpr DWORD FONT_EFFECT_BOLD = 0x00000001;
inline constexpr DWORD FONT_EFFECT_ITALIC = 0x00000002;
inline constexpr DWORD FONT_EFFECT_UNDERLINE = 0x00000004;
inline constexpr DWORD FONT_EFFECT_STRIKEOUT = 0x00000008;

// The font dialog's record: filled by the caller, changed by the dialog when the user confirms.
struct FontDialogRecord {
  std::string szFaceName;
  LONG yHeight = 0;  // twips (1/20 point); 0: the dialog's default size
  DWORD dwEffects = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 1;
  BYTE bPitchAndFamily = 0;
  DWORD dwFlags = CF_SCREENFONTS;
  int nSizeMin = 0;  // points, applied with CF_LIMITSIZE
  int nSizeMax = 0;
};

// The insert-object dialog's answer: a new object of a class, or one made from (or linked to) a
// file; shown as an icon or as its content.
struct InsertObjectRecord {
  enum class Choice { CreateNew, CreateFromFile };
  Choice choice = Choice::CreateNew;  // on entry: the choice shown first
  CLSID clsid{};                      // CreateNew
  std::string szFile;                 // CreateFromFile
  bool bLink = false;                 // CreateFromFile: a link to the file instead of a copy
  bool bDisplayAsIcon = false;
};

class PV_UI_API IUiServices {
 public:
  virtual ~IUiServices() = default;

  // nType: MB_* buttons and icon; the answer is the button pressed (IDOK, IDCANCEL, IDYES, IDNO).
  virtual int MessageBox(HWND hOwner, const std::string& text, const std::string& caption,
                         UINT nType) = 0;
  // filter: "Name|*.ext;*.ext2|Name|*.ext|" pairs; dwFlags: OFN_*. True with the chosen paths
  // (at least one), false when cancelled.
  virtual bool GetOpenFileNames(HWND hOwner, const std::string& filter, DWORD dwFlags,
                                std::vector<std::string>* pPaths) = 0;
  // A path to save to, starting from szSuggested (a file name or a path); true with the chosen
  // path, false when cancelled. The dialog asks before an existing file is replaced.
  virtual bool GetSaveFileName(HWND hOwner, const std::string& filter,
                               const std::string& szSuggested, std::string* pPath) = 0;
  // True when the user confirmed; the record then holds the choice.
  virtual bool ChooseFont(HWND hOwner, FontDialogRecord* pRecord) = 0;
  virtual bool InsertObject(HWND hOwner, InsertObjectRecord* pRecord) = 0;
  // Opens a file, folder or address with what the desktop uses for it; false when it could not.
  virtual bool ShellOpen(HWND hOwner, const std::string& target) = 0;
  // Asks for the user's attention to the window once.
  virtual void FlashWindow(HWND hWnd) = 0;
  virtual HWND GetActiveWindow() = 0;
  // The wait cursor: shown from the first Begin to the matching End; nests; an End without a
  // Begin does nothing.
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  // Plain text on the clipboard; false when there is none.
  virtual bool GetClipboardText(std::string* pText) = 0;
  // Empties the clipboard and puts the text on it.
  virtual bool SetClipboardText(const std::string& text) = 0;
};

// The services in use: the one set last, else the Qt defaults.
PV_UI_API IUiServices* GetUiServices();
// Sets the services (null: back to the Qt defaults); returns the previous ones (null for the
// defaults). The caller keeps the object alive while it is set.
PV_UI_API IUiServices* SetUiServices(IUiServices* pServices);
// The Qt defaults themselves (QMessageBox, QFileDialog, QFontDialog, QDesktopServices,
// QApplication::alert, QApplication::activeWindow, the override cursor, QClipboard).
PV_UI_API IUiServices* GetDefaultUiServices();

// Sets services for a scope and puts the previous ones back after it.
class PV_UI_API CUiServicesScope {
 public:
  explicit CUiServicesScope(IUiServices* pServices) : m_pPrevious(SetUiServices(pServices)) {}
  ~CUiServicesScope() { SetUiServices(m_pPrevious); }
  CUiServicesScope(const CUiServicesScope&) = delete;
  CUiServicesScope& operator=(const CUiServicesScope&) = delete;

 private:
  IUiServices* m_pPrevious;
};

// The file dialog's filter in Qt's form: "Name|*.a;*.b|" becomes "Name (*.a *.b)". A name without
// a pattern after it and empty entries are dropped.
PV_UI_API QStringList FileDialogNameFilters(const std::string& filter);

// What the default services' ShellOpen opens for a target (white space around it dropped): a
// target that starts with a URL scheme (a letter, then letters, digits, "+", "." or "-", then
// ":"; more than one letter, so a drive "C:" is none) is that address; any other target is a
// file, relative ones taken from the current folder. Empty for an empty target.
PV_UI_API QUrl ShellOpenUrl(const std::string& target);

// ---- the system's calls, through the services ---------------------------------------------

PV_UI_API int MessageBox(HWND hWnd, const char* lpText, const char* lpCaption, UINT uType);
// Flashes the window once (bInvert is not used: the desktop decides how to draw attention).
// Returns whether the window was the active one.
PV_UI_API BOOL FlashWindow(HWND hWnd, BOOL bInvert);
PV_UI_API HWND GetActiveWindow();
// The verb "open" (or none) on a file, folder or address: a value above 32 on success,
// SE_ERR_NOASSOC for another verb or when nothing could open it, ERROR_FILE_NOT_FOUND for an
// empty target. Parameters and a working folder are not supported (ERROR_INVALID_PARAMETER).
inline constexpr INT_PTR ERROR_FILE_NOT_FOUND = 2;
inline constexpr INT_PTR ERROR_INVALID_PARAMETER = 87;
inline constexpr INT_PTR SE_ERR_NOASSOC = 31;
PV_UI_API INT_PTR ShellExecute(HWND hWnd, const char* lpOperation, const char* lpFile,
                               const char* lpParameters, const char* lpDirectory, int nShowCmd);
PV_UI_API void BeginWaitCursor();
PV_UI_API void EndWaitCursor();

// The wait cursor for a scope: shown while the object lives, also when the scope is left by an
// exception.
class PV_UI_API CWaitCursor {
 public:
  CWaitCursor() { BeginWaitCursor(); }
  ~CWaitCursor() { EndWaitCursor(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};
