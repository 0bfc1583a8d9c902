// A discussion window as the plug-in makes it: a plug-in attached to the recording host and
// initialised with the host's resources (some strings replaced where a test wants texts of its
// own), recording services for dialogs and message boxes, and the window of one discussion
// opened through CreateDiscuss and shown.
#pragma once

#include "common/TEWPluginData.h"
#include "platform/com/Bstr.h"
#include "platform/com/Date.h"
#include "platform/com/SafeArray.h"
#include "platform/ui/kernel/Services.h"
#include "plugin/SendAGMsgDlg.h"
#include "tests/plugin/PluginFixture.h"
#include "tests/plugin/TimeOfDay.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/VariantText.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <ctime>
#include <map>
#include <string>

namespace pvtest {

inline constexpr char kWindowDiscuss[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4";
inline constexpr GUID kWindowDiscussGuid = GuidLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
// The sender of the messages the tests show.
inline constexpr char kSender[] = "89.0.1";

// The host's resource bundle with some strings replaced.
class COverlayResources final : public HostResourceModule {
 public:
  explicit COverlayResources(HostResourceModule* pBase) : m_pBase(pBase) {}
  std::map<UINT, std::string> strings;

  bool FindResource(UINT type, UINT id, const BYTE** data, UINT* size) override {
    return m_pBase->FindResource(type, id, data, size);
  }
  const char* FindString(UINT id) override {
    auto it = strings.find(id);
    return it != strings.end() ? it->second.c_str() : m_pBase->FindString(id);
  }
  bool GetCursorHotSpot(UINT id, POINT* hotSpot) override {
    return m_pBase->GetCursorHotSpot(id, hotSpot);
  }
  HRESMODULE Handle() { return this; }

 private:
  HostResourceModule* m_pBase;
};

class DiscussWindowTest : public PluginFixture {
 protected:
  void SetUp() override {
    m_host.Status().selfStatus.hResourceModule = m_overlay.Handle();
    m_host.UserInfo().AddDiscussion(kWindowDiscussGuid, "讨论", {88, 89}, 1);
    m_host.UserInfo().AddUser(kSender, 89, "李明", "liming");
    Attach();
    ASSERT_EQ(Kestrum()->Initialize(), S_OK);
    CSendAGMsgDlg::SetWidestWidth(0);
  }
  void TearDown() override {
    PluginFixture::TearDown();
    QApplication::processEvents();
  }

  // Makes the discussion's window through the plug-in and shows it (null when there is none).
  CSendAGMsgDlg* Open(const char* szId = kWindowDiscuss) {
    CTestVariant id(szId);
    Discuss_DocView* pView = m_pPlugin->CreateDiscuss(&id.Get());
    if (pView == nullptr || pView->pDlg == nullptr) return nullptr;
    CSendAGMsgDlg* pDlg = pView->pDlg.get();
    pDlg->ShowWindow(SW_SHOW);
    if (!QTest::qWaitForWindowExposed(Widget(pDlg))) return nullptr;
    return pDlg;
  }
  static QWidget* Widget(const CWnd* pWnd) { return static_cast<QWidget*>(pWnd->GetSafeHwnd()); }

  static CRect WindowRect(const CWnd* pWnd) {
    CRect rc;
    pWnd->GetWindowRect(&rc);
    return rc;
  }
  // A control's rectangle in its dialog's client coordinates.
  static CRect ClientRectOf(const CWnd* pDlg, int nID) {
    CRect rc;
    if (CWnd* pCtl = pDlg->GetDlgItem(nID)) {
      pCtl->GetWindowRect(&rc);
      pDlg->ScreenToClient(&rc);
    }
    return rc;
  }
  static void Resize(CWnd* pWnd, int cx, int cy) {
    pWnd->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
    QApplication::processEvents();
  }

  // A complete item of the sender with a body (flag byte, then the bytes as they are).
  static ITEWPluginData* MakeItem(BYTE nFlag, std::string_view text, std::time_t time,
                                  bool bTerminate = true) {
    auto* pData = new CTEWPluginData;
    ITEWPluginData* pItem = pData->GetPluginDataInterface();
    CTestVariant sender(kSender);
    pItem->SetSender(sender.Get());
    VARIANT date;
    VariantInit(&date);
    date.vt = VT_DATE;
    date.date = DateFromTime(time);
    pItem->SetTime(date);
    std::string bytes(1, static_cast<char>(nFlag));
    bytes += text;
    if (bTerminate) bytes += '\0';
    pData->SetBodyBytes(reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<LONG>(bytes.size()));
    pItem->SetState(TEWPLUGINDATA_STATE_COMPLETE);
    return pItem;
  }
  // A local time of today at h:m:s.
  static std::time_t LocalTime(int h, int m, int s) { return TodayAt(h, m, s); }

  COverlayResources m_overlay{m_resources.Handle()};
  CRecordingUiServices m_services;
  CUiServicesScope m_servicesScope{&m_services};
};

}  // namespace pvtest
