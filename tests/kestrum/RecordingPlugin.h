// A plug-in that records which of its virtual operations ran, for tests of the framework.
#pragma once

#include "kestrum/PluginBase.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace pvtest {

// Overrides the base's virtual operations so that each adds its name to calls, in the order they
// run, and then gives a fixed or preset answer. Tests set the answer fields before a call and read
// the recorded ones after it. Overloads are noted under different labels, such as "OnSave(path)"
// and "OnSave(file)", to show which one was reached. The accessors lend the protected host
// pointers without adding references.
class CRecordingPlugin : public CPluginBase {
 public:
  std::vector<std::string> calls;
  BOOL bInitializeResult = TRUE;
  bool bThrowOnCommand = false;
  // What OnInvoke saw, and the value it answers with.
  LONG nInvokedDispid = -1;
  // Must start out zeroed, that is VT_EMPTY, because VariantCopy and VariantClear both inspect the
  // old content before freeing it.
  VARIANT lastInvokeArg{};
  LONG nInvokeAnswer = 0;

  ~CRecordingPlugin() override { VariantClear(&lastInvokeArg); }

  // The host pointers, for the tests.
  IModuleLookup* ModuleLookup() const { return m_pModuleLookup; }
  ITEWPluginDataStore* DataStore() const { return m_pDataStore; }
  IDiscussState* DiscussStatePtr() const { return m_pDiscussState; }

  BOOL OnInitNew(const char*, CFile*) override { return Note("OnInitNew(path)"), TRUE; }
  BOOL OnInitNew() override { return Note("OnInitNew()"), TRUE; }
  void OnHandsOff() override { Note("OnHandsOff"); }
  BOOL OnSave(const char*, CFile*) override { return Note("OnSave(path)"), TRUE; }
  HRESULT OnSave(CFile*) override { return Note("OnSave(file)"), S_OK; }
  BOOL OnLoad(const char*, CFile*) override { return Note("OnLoad(path)"), TRUE; }
  HRESULT OnLoad(CFile*) override { return Note("OnLoad(file)"), S_OK; }
  BOOL Initialize() override { return Note("Initialize"), bInitializeResult; }
  void OnSetUser(LONG) override { Note("OnSetUser"); }
  HRESULT GetClassID(GUID* clsid) override {
    Note("GetClassID");
    return CPluginBase::GetClassID(clsid);
  }
  BOOL OnPluginInitialize() override { return Note("OnPluginInitialize"), TRUE; }
  void OnDataCome(VARIANT*) override { Note("OnDataCome"); }
  HRESULT OnViewData(VARIANT*) override { return Note("OnViewData"), S_OK; }
  HRESULT OnSendData(VARIANT*, LONG) override { return Note("OnSendData"), S_OK; }
  HRESULT OnSendDataNow(VARIANT*, VARIANT*) override { return Note("OnSendDataNow"), S_OK; }
  HRESULT OnCommand(LONG) override {
    Note("OnCommand");
    // Thrown after the note is made, so the call is recorded even when it fails.
    if (bThrowOnCommand) throw std::runtime_error("command failed");
    return S_OK;
  }
  void OnInvoke(LONG dispid, VARIANT& arg, VARIANT& result) override {
    Note("OnInvoke");
    nInvokedDispid = dispid;
    // Makes a copy of its own, including any string, so the value can still be read after the
    // caller frees its argument.
    VariantCopy(&lastInvokeArg, &arg);
    result.vt = VT_I4;
    result.lVal = nInvokeAnswer;
  }

 private:
  void Note(const char* name) { calls.emplace_back(name); }
};

}  // namespace pvtest
