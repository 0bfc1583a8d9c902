// CModuleBase: the framework's base of every module object a host loads.
//
// It carries the module's name and the document-style operations (new, load, save, hands off)
// through which a host may hand a module a file of its own. Their slot order after the
// command target's own virtual operations is part of the contract with hosts and must not
// change; CPluginBase continues the table.
#pragma once

#include "kestrum/File.h"
#include "kestrum/KestrumApi.h"
#include "platform/com/CmdTarget.h"

#include <string>

class KESTRUM_API CModuleBase : public CCmdTarget {
 public:
  CModuleBase();
  ~CModuleBase() override;

  // --- Virtual operations, in contract order. The base answers as noted. -------------------
  virtual BOOL OnInitNew(const char* path, CFile* file);  // TRUE
  virtual BOOL OnInitNew();                               // TRUE
  virtual void OnHandsOff();                              // nothing
  virtual BOOL OnSave(const char* path, CFile* file);     // TRUE
  virtual HRESULT OnSave(CFile* file);                    // S_OK
  virtual BOOL OnLoad(const char* path, CFile* file);     // TRUE
  virtual HRESULT OnLoad(CFile* file);                    // S_OK
  virtual BOOL Initialize();                              // TRUE
  // --- end of CModuleBase's slots ------------------------------------------------------------

  // The name the module reports to its host. Null is taken as the empty name.
  void SetModuleName(const char* name);
  const char* GetModuleName() const { return m_strModuleName.c_str(); }

  // Switches the calling thread to this module's framework state. A no-op on this platform:
  // host and plug-ins share one framework library with no per-module state to switch to (the
  // resource source is chosen explicitly by the module).
  void EnableMFCFramework() {}

 private:
  std::string m_strModuleName;
};
