#include "host/mainwindow/ScriptMainWindow.h"

#include "host/HostServices.h"
#include "host/mainwindow/MainWindow.h"
#include "host/script/ScriptCommon.h"
#include "kestrum/HostModules.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

std::string CScriptMainWindow::SetState(int32_t nState) {
  // Chosen in the selector, as a person chooses.
  auto* pSelector = m_pWindow->findChild<QComboBox*>(QStringLiteral("selfState"));
  if (!pSelector) return "the main window has no state selector";
  const int nIndex = pSelector->findData(nState);
  if (nIndex < 0) return "the state selector has no state " + std::to_string(nState);
  pSelector->setCurrentIndex(nIndex);
  emit pSelector->activated(nIndex);
  ScriptSettle();
  return {};
}

std::string CScriptMainWindow::Open(const GUID& id) {
  std::string why;
  if (!m_pWindow->OpenDiscussion(id, &why)) return why;
  return {};
}

std::string CScriptMainWindow::NewDiscussion(std::optional<GUID>* pMade) {
  std::vector<CDirectoryDiscussion> before = m_pHost->session.pDirectory->Discussions();
  m_pWindow->NewDiscussion();
  ScriptSettle();
  const std::vector<CDirectoryDiscussion> after = m_pHost->session.pDirectory->Discussions();
  for (const CDirectoryDiscussion& d : after) {
    bool bKnown = false;
    for (const CDirectoryDiscussion& old : before) bKnown = bKnown || old.id == d.id;
    if (!bKnown) *pMade = d.id;
  }
  return {};
}

std::string CScriptMainWindow::Resize(int nWidth, int nHeight) {
  m_pWindow->resize(nWidth, nHeight);
  m_pWindow->SetKeepsLayout(true);  // what the script chose is kept, as a person's choice is
  ScriptSettle();
  if (m_pWindow->width() != nWidth || m_pWindow->height() != nHeight)
    return "the main window took the size " + std::to_string(m_pWindow->width()) + " " +
           std::to_string(m_pWindow->height());
  return {};
}

std::string CScriptMainWindow::Picture(const std::string& path, HWND hBeside) {
  ScriptSettle();
  const QPixmap main = m_pWindow->grab();
  const QPixmap beside = hBeside ? static_cast<QWidget*>(hBeside)->grab() : QPixmap();
  constexpr int kGap = 12;
  const QSize size(main.width() + (beside.isNull() ? 0 : kGap + beside.width()),
                   std::max(main.height(), beside.height()));
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(m_pWindow->palette().color(QPalette::Dark));
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, main);
  if (!beside.isNull()) painter.drawPixmap(main.width() + kGap, 0, beside);
  painter.end();
  if (!picture.save(QString::fromStdString(path), "PNG"))
    return "the picture could not be written to " + path;
  return {};
}

std::string CScriptMainWindow::Print(const std::string& part, std::string* pPrint) {
  if (part == "self") *pPrint = m_pWindow->SelfText();
  else if (part == "contacts") *pPrint = m_pWindow->ContactsText();
  else if (part == "discussions") *pPrint = m_pWindow->DiscussionsText();
  else if (part == "status") *pPrint = m_pWindow->StatusText();
  else if (part == "layout") *pPrint = m_pWindow->LayoutText();
  else if (part == "frame") {
    // What a plug-in is told when it asks the frame module for the main window.
    IModuleLookup* pLookup = static_cast<IModuleLookup*>(
        m_pHost->pModules->Lookup()->GetInterface(IID_IModuleLookup));
    IUnknown* pModule = nullptr;
    HWND hWnd = nullptr;
    if (pLookup && pLookup->GetModule(&GUID_HostFrame, &pModule) == S_OK && pModule)
      static_cast<IHostFrame*>(pModule)->GetMainWnd(&hWnd);
    *pPrint = std::string("frame ") +
              (hWnd == nullptr ? "none" : hWnd == m_pWindow->Handle() ? "main window" : "other") +
              "\n";
  } else {
    return "the main window has no " + part;
  }
  return {};
}

HWND CScriptMainWindow::Handle() {
  return m_pWindow->Handle();
}
