// The plug-in object the host creates: the discussions it knows, each with its record.
#pragma once

#include "kestrum/PluginBase.h"
#include "plugin/DiscussDocView.h"
#include "plugin/DiscussMap.h"
#include "plugin/DoneEvent.h"

#include <vector>

// The class the library serves.
inline constexpr CLSID CLSID_TEWPlugin = GuidLiteral("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");
inline constexpr char kTEWPluginProgId[] = "TEWPlugin.DiscussPlugin";

class CTEWPlugin : public CPluginBase {
 public:
  // Locks the module against unloading for the life of the object.
  CTEWPlugin();
  ~CTEWPlugin() override;

  BOOL Initialize() override;
  BOOL OnPluginInitialize() override;
  void OnSetUser(LONG number) override;
  void OnDetach() override;

  // ---- the incoming path
  // An item has arrived in the host's queue for the discussion id names: an open discussion
  // takes it in and flushes; one without a record writes it straight to the store when the
  // host's option flag of the discussion is 0; otherwise it stays queued.
  void OnDataCome(VARIANT* id) override;
  // Takes every queued item of the discussion into its record, one sink per item object however
  // often the host hands it. FALSE when the discussion has no record with a window.
  BOOL BuffDiscuss(VARIANT* id);
  // Writes the record's complete items to the store in arrival order, then shows the complete
  // items in the window and brings the window up.
  void FlushDiscuss(Discuss_DocView* pView);
  // Writes the first queued item of a discussion without a record when it is complete, or waits
  // for it to complete.
  void SaveSpecialData(VARIANT* id);
  // A pending item reported done: its record is flushed.
  void OnPluginDataDone(CDoneEvent* pSink, int32_t nCode, VARIANT* pValue);
  // The first queued item of a discussion without a record reported done: the queue is saved
  // on, and the sink goes.
  void OnSpecialPluginDataDone(CSpecialDoneEvent* pSink, int32_t nCode, VARIANT* pValue);
  // Sinks waiting for items of discussions without a record.
  std::size_t GetSpecialSinkCount() const { return m_lstSpecial.size(); }

  // ---- the host's requests
  HRESULT OnViewData(VARIANT* id) override;
  HRESULT OnSendData(VARIANT* target, LONG reserved) override;
  HRESULT OnSendDataNow(VARIANT* first, VARIANT* item) override;
  HRESULT OnCommand(LONG id) override;

  // The record of the discussion that id names, or null. Only a text that starts with a braced
  // GUID names a discussion; what follows the closing brace does not take part.
  Discuss_DocView* FindDiscuss(VARIANT* id);
  // The record of the discussion (made when missing), with a window (made when missing); null
  // when id names no discussion.
  Discuss_DocView* CreateDiscuss(VARIANT* id);
  // Called by a discussion window once its native window is gone: deletes the window object,
  // and the record too unless items are still pending for it. Always TRUE.
  BOOL RemoveDiscuss(const GUID* pGuid);
  // Files the record under from again under to, when a window's discussion took another GUID.
  // FALSE, and nothing changed, when nothing is filed under from or another record holds to.
  BOOL RefileDiscuss(const GUID& from, const GUID& to);
  // The host's count of the discussion named by id; FALSE without the host's counter or when
  // it does not answer.
  BOOL GetDiscussCount(const VARIANT& id, LONG* pCount);

  const CDiscussMap& GetDiscussMap() const { return m_mapDiscuss; }

  // The registry key of a discussion identifier: the GUID of a string value that starts with a
  // well-formed braced GUID. False for anything else.
  static bool DiscussKeyOf(const VARIANT* id, GUID* pKey);

 protected:
  DECLARE_INTERFACE_MAP()

 private:
  void DeleteAllDiscuss();
  void ForgetHostModules();
  void DeleteSpecialSinks();

  // Files every record; this object owns them.
  CDiscussMap m_mapDiscuss;
  // The module lookup this object gave the module in Initialize (only compared, never called).
  IModuleLookup* m_pSharedLookup = nullptr;
  // The sinks of SaveSpecialData, each connected to the first queued item of a discussion
  // without a record; this object owns them until their item reports done.
  std::vector<SinkPtr<CSpecialDoneEvent>> m_lstSpecial;
};
