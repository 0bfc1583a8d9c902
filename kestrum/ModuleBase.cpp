/*
 * Gives the module's virtual operations defaults that report success and do nothing, so a derived
 * module overrides just those it needs.
 */
#include "kestrum/ModuleBase.h"

CModuleBase::CModuleBase() = default;
CModuleBase::~CModuleBase() = default;

BOOL CModuleBase::OnInitNew(const char*, CFile*) {
  return TRUE;
}
BOOL CModuleBase::OnInitNew() {
  return TRUE;
}
void CModuleBase::OnHandsOff() {}
BOOL CModuleBase::OnSave(const char*, CFile*) {
  return TRUE;
}
HRESULT CModuleBase::OnSave(CFile*) {
  return S_OK;
}
BOOL CModuleBase::OnLoad(const char*, CFile*) {
  return TRUE;
}
HRESULT CModuleBase::OnLoad(CFile*) {
  return S_OK;
}
BOOL CModuleBase::Initialize() {
  return TRUE;
}

void CModuleBase::SetModuleName(const char* name) {
  // A std::string must not be assigned a null pointer, so null becomes empty text.
  m_strModuleName = name ? name : "";
}
