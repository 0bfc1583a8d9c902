// A message list over the recording host: the host's modules and data store, the host's resource
// bundle (template 1110, menu 255, icon 248) and recording window services. Stored messages are
// real data items filed under one discussion.
#pragma once

#include "common/TEWPluginData.h"
#include "host/HostResources.h"
#include "platform/com/Bstr.h"
#include "platform/com/Date.h"
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/Parlavox.h"
#include "tests/support/FakeHost.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/VariantText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pvtest {

// s, n times over.
inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

inline constexpr GUID kDiscussion = GuidLiteral("{6B1A0C52-3E1D-4F7A-9C3B-2D5E8F901A11}");
inline constexpr char kDiscussionId[] = "{6B1A0C52-3E1D-4F7A-9C3B-2D5E8F901A11}";

// One stored message as a test describes it.
struct Message {
  std::string text;  // the item's Text; see bNoText
  std::string sender = "88.0.1";
  SYSTEMTIME time{2004, 3, 0, 5, 14, 7, 9, 0};
  bool bNoText = false;                     // leaves Text empty (no text value at all)
  std::optional<DATE> date = std::nullopt;  // stored as the Time instead of time, as it stands
};

class MsgListFixture : public testing::Test {
 protected:
  MsgListFixture() {
    m_hResourcesBefore = AfxGetResourceHandle();
    AfxSetResourceHandle(m_resources.Handle());
    SetModuleLookup(m_host.Lookup());
  }
  ~MsgListFixture() override {
    SetModuleLookup(nullptr);
    AfxSetResourceHandle(m_hResourcesBefore);
  }

  // Files a new item under the discussion; the store's key for it.
  int32_t Store(const Message& message) {
    auto* pData = new CTEWPluginData;
    ITEWPluginData* pItem = pData->GetPluginDataInterface();
    if (!message.bNoText) {
      VARIANT text;
      VariantInit(&text);
      text.vt = VT_BSTR;
      text.bstrVal = SysAllocStringUtf8(message.text);
      pItem->SetText(text);
      VariantClear(&text);
    }
    pItem->SetSender(pvtest::CTestVariant(message.sender.c_str()).Get());
    VARIANT time;
    VariantInit(&time);
    time.vt = VT_DATE;
    time.date = 0;
    if (message.date.has_value())
      time.date = *message.date;
    else
      SystemTimeToVariantTime(&message.time, &time.date);
    pItem->SetTime(time);
    const int32_t nKey =
        m_host.Store().AddStoredItem(reinterpret_cast<IUnknown*>(pItem), kDiscussion);
    pItem->Release();
    return nKey;
  }
  int32_t Store(const std::string& text) { return Store(Message{text}); }

  pvtest::FakeHost m_host;
  CHostResources m_resources{FindResourceFolder()};
  HRESMODULE m_hResourcesBefore = nullptr;
  CRecordingUiServices m_services;
  CUiServicesScope m_servicesScope{&m_services};
  pvtest::CTestVariant m_id{kDiscussionId};
};

// The number a key holds (the fake store's keys are integers), or -1.
inline int32_t KeyNumber(const VARIANT* pKey) {
  return pKey != nullptr && pKey->vt == VT_I4 ? pKey->lVal : -1;
}

}  // namespace pvtest
