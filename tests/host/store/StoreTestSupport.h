// What the data store tests share: a private folder, exact comparison of values and items, item
// builders and a capture of the host's log.
#pragma once

#include "common/ITEWPluginData.h"
#include "host/store/HostStoreManager.h"
#include "kestrum/PluginDataStore.h"
#include "platform/com/ComPtr.h"
#include "platform/com/VariantHolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pvtest {

namespace fs = std::filesystem;

inline constexpr GUID kOwnerA = GuidLiteral("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");
inline constexpr GUID kOwnerB = GuidLiteral("{7A1C9E20-5B3D-4F11-8E2A-0C4D6B8F1A22}");
inline constexpr const char* kDiscussionA = "{11111111-2222-3333-4444-555555555555}";
inline constexpr const char* kDiscussionB = "{A0A0A0A0-B1B1-C2C2-D3D3-E4E4E4E4E4E4}";

// A fresh folder for one test, removed with it.
fs::path MakeTestFolder();

VARIANT Text(const char* utf8);                           // VT_BSTR (the caller clears it)
VARIANT TextArray(const std::vector<std::string>& utf8);  // VT_ARRAY | VT_BSTR
VARIANT Bytes(const std::string& bytes);                  // VT_ARRAY | VT_UI1, lower bound 0
VARIANT Int(int32_t n);                                   // VT_I4

// Types, values, text bytes (a null text is not an empty one), array bounds and elements.
testing::AssertionResult SameVariant(const VARIANT& expected, const VARIANT& actual);
// Every property, and the identifier buffers byte for byte.
testing::AssertionResult SameItem(ITEWPluginData* expected, ITEWPluginData* actual);

// A new CTEWPluginData (the caller's reference).
ComPtr<ITEWPluginData> NewItem();
// Sets a property from a value the caller keeps.
void Set(ITEWPluginData* item, HRESULT (ITEWPluginData::*setter)(VARIANT), VARIANT value);

// Saves, links under the discussion and commits; the key, or 0 after a failure (reported).
int32_t SaveLinked(ITEWPluginDataStore* store, ITEWPluginData* item, const char* discussion);
// The discussion's keys as QueryDataItems gives them, fetched n at a time.
std::vector<int32_t> KeysOf(ITEWPluginDataStore* store, const char* discussion, ULONG n = 50);
// The stored item, or null.
ComPtr<ITEWPluginData> Fetch(ITEWPluginDataStore* store, int32_t key);

// Collects the host's log lines while it lives.
class CLogCapture {
 public:
  CLogCapture();
  ~CLogCapture();
  const std::vector<std::string>& Lines() const { return m_lines; }

 private:
  std::vector<std::string> m_lines;
};

std::string ReadWholeFile(const fs::path& path);
// The names in a folder.
std::vector<std::string> NamesIn(const fs::path& folder);

// While it lives, file modes bind the calling thread as they bind a user without privileges, also
// when the tests run as root: without the capabilities to override them, a file or folder whose
// mode forbids writing cannot be written. Put back as they were at the end.
class CFileModesBind {
 public:
  CFileModesBind();
  ~CFileModesBind();
  CFileModesBind(const CFileModesBind&) = delete;
  CFileModesBind& operator=(const CFileModesBind&) = delete;

 private:
  struct CCapabilities;
  std::unique_ptr<CCapabilities> m_pSaved;
};

// A store of owner A on a database in a fresh folder, closed and opened again at will, with the
// host's log captured.
class StoreFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Open();
  void Close();
  void Reopen();
  ITEWPluginDataStore* Store() { return m_pStore.Get(); }
  // Whether a line of the log so far contains text.
  bool Logged(const std::string& text) const;

  CLogCapture m_log;
  fs::path m_folder;
  CHostStoreManager* m_pManager = nullptr;
  ComPtr<ITEWPluginDataStore> m_pStore;
};

}  // namespace pvtest
