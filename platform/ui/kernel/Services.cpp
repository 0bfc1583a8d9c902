#include "platform/ui/kernel/Services.h"

#include "platform/com/ClassRegistry.h"
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

bool IsAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A URL scheme and its colon at the start: a letter, then letters, digits, "+", "." or "-". One
// letter alone is a drive ("C:"), no scheme.
bool StartsWithUrlScheme(const QString& text) {
  if (text.isEmpty() || !IsAsciiLetter(text[0])) return false;
  qsizetype i = 1;
  while (i < text.size() &&
         (IsAsciiLetter(text[i]) || (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) ||
          text[i] == QLatin1Char('+') || text[i] == QLatin1Char('.') ||
          text[i] == QLatin1Char('-')))
    ++i;
  return i > 1 && i < text.size() && text[i] == QLatin1Char(':');
}

// A small insert-object dialog: a new object of a class the registry lists as insertable, shown
// by the name users see, or an object from a file (copied or linked), optionally shown as an
// icon. OK is offered only once the chosen way has what it needs.
bool RunInsertObjectDialog(QWidget* pOwner, InsertObjectRecord* pRecord) {
  QDialog dialog(pOwner);
  dialog.setWindowTitle(QStringLiteral("插入对象"));
  auto* layout = new QGridLayout(&dialog);
  auto* createNew = new QRadioButton(QStringLiteral("新建(&N)"), &dialog);
  auto* fromFile = new QRadioButton(QStringLiteral("由文件创建(&F)"), &dialog);
  auto* classes = new QListWidget(&dialog);
  const std::vector<CInsertableClass> insertable = CoGetInsertableClasses();
  for (const CInsertableClass& entry : insertable) {
    const std::u16string& name = entry.szUserType.empty() ? entry.szProgId : entry.szUserType;
    classes->addItem(QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
  }
  auto* path = new QLineEdit(FromUtf8(pRecord->szFile), &dialog);
  auto* browse = new QPushButton(QStringLiteral("浏览(&B)..."), &dialog);
  auto* link = new QCheckBox(QStringLiteral("链接(&L)"), &dialog);
  auto* asIcon = new QCheckBox(QStringLiteral("显示为图标(&D)"), &dialog);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(createNew, 0, 0);
  layout->addWidget(classes, 0, 1, 1, 2);
  layout->addWidget(fromFile, 1, 0);
  layout->addWidget(path, 1, 1);
  layout->addWidget(browse, 1, 2);
  layout->addWidget(link, 2, 1);
  layout->addWidget(asIcon, 3, 0);
  layout->addWidget(buttons, 4, 0, 1, 3);

  const bool bFileFirst = pRecord->choice == InsertObjectRecord::Choice::CreateFromFile;
  (bFileFirst ? fromFile : createNew)->setChecked(true);
  link->setChecked(pRecord->bLink);
  asIcon->setChecked(pRecord->bDisplayAsIcon);
  // The class the record names is chosen first when it is listed.
  for (std::size_t i = 0; i < insertable.size(); ++i)
    if (insertable[i].clsid == pRecord->clsid) classes->setCurrentRow(static_cast<int>(i));

  auto chosenClass = [&]() -> const CInsertableClass* {
    const int nRow = classes->currentRow();
    if (nRow < 0 || static_cast<std::size_t>(nRow) >= insertable.size()) return nullptr;
    return &insertable[static_cast<std::size_t>(nRow)];
  };
  auto update = [&]() {
    const bool bFile = fromFile->isChecked();
    classes->setEnabled(!bFile);
    path->setEnabled(bFile);
    browse->setEnabled(bFile);
    link->setEnabled(bFile);
    const bool bReady = bFile ? !path->text().trimmed().isEmpty() : chosenClass() != nullptr;
    buttons->button(QDialogButtonBox::Ok)->setEnabled(bReady);
  };
  QObject::connect(createNew, &QRadioButton::toggled, &dialog, update);
  QObject::connect(classes, &QListWidget::currentRowChanged, &dialog, update);
  QObject::connect(classes, &QListWidget::itemDoubleClicked, &dialog, [&]() {
    if (chosenClass()) dialog.accept();
  });
  QObject::connect(path, &QLineEdit::textChanged, &dialog, update);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&]() {
    const QString chosen = QFileDialog::getOpenFileName(&dialog);
    if (!chosen.isEmpty()) path->setText(chosen);
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  update();
  if (dialog.exec() != QDialog::Accepted) return false;

  if (fromFile->isChecked()) {
    pRecord->choice = InsertObjectRecord::Choice::CreateFromFile;
    pRecord->szFile = ToUtf8(path->text().trimmed());
    pRecord->bLink = link->isChecked();
  } else {
    const CInsertableClass* pChosen = chosenClass();
    if (!pChosen) return false;
    pRecord->choice = InsertObjectRecord::Choice::CreateNew;
    pRecord->clsid = pChosen->clsid;
    pRecord->bLink = false;
  }
  pRecord->bDisplayAsIcon = asIcon->isChecked();
  return true;
}

// An owner's handle goes through the layer's liveness check before it is used: a caller may keep
// a handle after its window went, and a window that is gone (or being destroyed) owns nothing.
class CQtUiServices : public IUiServices {
 public:
  int MessageBox(HWND hOwner, const std::string& text, const std::string& caption,
                 UINT nType) override {
    QMessageBox box(pvui::LiveHandle(hOwner));
    box.setWindowTitle(FromUtf8(caption));
    box.setText(FromUtf8(text));
    switch (nType & MB_ICONMASK) {
      case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
      case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
      case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
      case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
      default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    int nCloseAnswer = IDOK;
    switch (nType & MB_TYPEMASK) {
      case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        nCloseAnswer = IDCANCEL;
        break;
      case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        nCloseAnswer = IDCANCEL;
        break;
      case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        nCloseAnswer = IDNO;
        break;
      default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
      case QMessageBox::Ok:
        return IDOK;
      case QMessageBox::Cancel:
        return IDCANCEL;
      case QMessageBox::Yes:
        return IDYES;
      case QMessageBox::No:
        return IDNO;
      default:
        return nCloseAnswer;
    }
  }

  bool GetOpenFileNames(HWND hOwner, const std::string& filter, DWORD dwFlags,
                        std::vector<std::string>* pPaths) override {
    if (pPaths == nullptr) return false;
    pPaths->clear();
    QFileDialog dialog(pvui::LiveHandle(hOwner));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dwFlags & OFN_ALLOWMULTISELECT) {
      dialog.setFileMode(QFileDialog::ExistingFiles);
    } else if (dwFlags & OFN_FILEMUSTEXIST) {
      dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
      dialog.setFileMode(QFileDialog::AnyFile);
    }
    // There is no read-only choice to hide: Qt's dialog never offers one (OFN_HIDEREADONLY).
    const QStringList filters = FileDialogNameFilters(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted) return false;
    for (const QString& file : dialog.selectedFiles()) pPaths->push_back(ToUtf8(file));
    return !pPaths->empty();
  }

  bool GetSaveFileName(HWND hOwner, const std::string& filter, const std::string& szSuggested,
                       std::string* pPath) override {
    if (pPath == nullptr) return false;
    pPath->clear();
    QFileDialog dialog(pvui::LiveHandle(hOwner));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = FileDialogNameFilters(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!szSuggested.empty()) dialog.selectFile(FromUtf8(szSuggested));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *pPath = ToUtf8(dialog.selectedFiles().front());
    return !pPath->empty();
  }

  bool ChooseFont(HWND hOwner, FontDialogRecord* pRecord) override {
    if (pRecord == nullptr) return false;
    QFont initial = QApplication::font();
    if (!pRecord->szFaceName.empty()) initial.setFamilies({FromUtf8(pRecord->szFaceName)});
    if (pRecord->yHeight > 0) initial.setPointSizeF(pRecord->yHeight / 20.0);
    initial.setBold((pRecord->dwEffects & FONT_EFFECT_BOLD) != 0);
    initial.setItalic((pRecord->dwEffects & FONT_EFFECT_ITALIC) != 0);
    initial.setUnderline((pRecord->dwEffects & FONT_EFFECT_UNDERLINE) != 0);
    initial.setStrikeOut((pRecord->dwEffects & FONT_EFFECT_STRIKEOUT) != 0);
    bool bOk = false;
    const QFont chosen = QFontDialog::getFont(&bOk, initial, pvui::LiveHandle(hOwner));
    if (!bOk) return false;
    pRecord->szFaceName = ToUtf8(chosen.family());
    long twips = std::lround(chosen.pointSizeF() * 20.0);
    // Qt's dialog has no size limit; a size outside the allowed range becomes its nearest end.
    if ((pRecord->dwFlags & CF_LIMITSIZE) && pRecord->nSizeMax >= pRecord->nSizeMin &&
        pRecord->nSizeMin > 0) {
      twips = std::clamp<long>(twips, pRecord->nSizeMin * 20L, pRecord->nSizeMax * 20L);
    }
    pRecord->yHeight = static_cast<LONG>(std::max(0L, twips));
    // The dialog may give the style by name ("Bold Italic"): ask the face it stands for.
    const QFontInfo info(chosen);
    DWORD effects = 0;
    if (chosen.bold() || info.bold()) effects |= FONT_EFFECT_BOLD;
    if (chosen.italic() || info.italic()) effects |= FONT_EFFECT_ITALIC;
    if (pRecord->dwFlags & CF_EFFECTS) {
      if (chosen.underline()) effects |= FONT_EFFECT_UNDERLINE;
      if (chosen.strikeOut()) effects |= FONT_EFFECT_STRIKEOUT;
    }
    pRecord->dwEffects = effects;
    // The colour stays as given: Qt's font dialog does not offer one.
    return true;
  }

  bool InsertObject(HWND hOwner, InsertObjectRecord* pRecord) override {
    return pRecord != nullptr && RunInsertObjectDialog(pvui::LiveHandle(hOwner), pRecord);
  }

  bool ShellOpen(HWND, const std::string& target) override {
    const QUrl url = ShellOpenUrl(target);
    return url.isValid() && QDesktopServices::openUrl(url);
  }

  void FlashWindow(HWND hWnd) override {
    if (QWidget* widget = pvui::LiveHandle(hWnd)) QApplication::alert(widget, 0);
  }

  HWND GetActiveWindow() override { return QApplication::activeWindow(); }

  void BeginWaitCursor() override {
    if (m_nWaitDepth++ == 0) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }

  void EndWaitCursor() override {
    if (m_nWaitDepth == 0) return;
    if (--m_nWaitDepth == 0) QGuiApplication::restoreOverrideCursor();
  }

  bool GetClipboardText(std::string* pText) override {
    if (pText == nullptr) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) return false;
    *pText = ToUtf8(data->text());
    return true;
  }

  bool SetClipboardText(const std::string& text) override {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(FromUtf8(text));
    return true;
  }

 private:
  int m_nWaitDepth = 0;
};

}  // namespace

IUiServices* GetDefaultUiServices() {
  std::unique_ptr<IUiServices>& pDefault = pvui::ThreadState().pDefaultServices;
  if (pDefault == nullptr) pDefault = std::make_unique<CQtUiServices>();
  return pDefault.get();
}

IUiServices* GetUiServices() {
  IUiServices* pServices = pvui::ThreadState().pServices;
  return pServices != nullptr ? pServices : GetDefaultUiServices();
}

IUiServices* SetUiServices(IUiServices* pServices) {
  return std::exchange(pvui::ThreadState().pServices, pServices);
}

QStringList FileDialogNameFilters(const std::string& filter) {
  QStringList filters;
  const QStringList parts = FromUtf8(filter).split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString name = parts[i].trimmed();
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    patterns.removeAll(QString());
    if (name.isEmpty() || patterns.isEmpty()) continue;
    filters << QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

QUrl ShellOpenUrl(const std::string& target) {
  const QString text = FromUtf8(target).trimmed();
  if (text.isEmpty()) return {};
  if (StartsWithUrlScheme(text)) return QUrl(text);
  // Never looked up as a file first: a folder may hold a path spelled like an address.
  return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

int MessageBox(HWND hWnd, const char* lpText, const char* lpCaption, UINT uType) {
  return GetUiServices()->MessageBox(hWnd, lpText != nullptr ? lpText : "",
                                     lpCaption != nullptr ? lpCaption : "", uType);
}

BOOL FlashWindow(HWND hWnd, BOOL) {
  if (hWnd == nullptr) return FALSE;
  IUiServices* pServices = GetUiServices();
  const bool bWasActive = pServices->GetActiveWindow() == hWnd;
  pServices->FlashWindow(hWnd);
  return bWasActive ? TRUE : FALSE;
}

HWND GetActiveWindow() {
  return GetUiServices()->GetActiveWindow();
}

INT_PTR ShellExecute(HWND hWnd, const char* lpOperation, const char* lpFile,
                     const char* lpParameters, const char* lpDirectory, int) {
  if (lpFile == nullptr || *lpFile == '\0') return ERROR_FILE_NOT_FOUND;
  if (lpOperation != nullptr && *lpOperation != '\0' &&
      QString::fromUtf8(lpOperation).compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) {
    return SE_ERR_NOASSOC;
  }
  if ((lpParameters != nullptr && *lpParameters != '\0') ||
      (lpDirectory != nullptr && *lpDirectory != '\0')) {
    return ERROR_INVALID_PARAMETER;
  }
  return GetUiServices()->ShellOpen(hWnd, lpFile) ? 42 : SE_ERR_NOASSOC;
}

void BeginWaitCursor() {
  GetUiServices()->BeginWaitCursor();
}

void EndWaitCursor() {
  GetUiServices()->EndWaitCursor();
}
