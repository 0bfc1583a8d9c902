/*
 * Keeps a log and a reference balance for each fake. Record writes a call to the fake's own list
 * and to the shared log when there is one, then picks the result to answer. The count is judged in
 * the destructor, where a flag set by OnFinalRelease takes precedence over the remaining count.
 */
#include "tests/support/FakeObject.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pvtest {

IUnknown* IdentityOf(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
    return nullptr;
  return identity;
}

std::string DescribeItem(const CallLog* log, IUnknown* item) {
  if (!item) return "null";
  IUnknown* identity = IdentityOf(item);
  if (!identity) return "item";
  // The reference goes back at once; from here on the pointer serves only as a map key and is not
  // dereferenced.
  identity->Release();
  if (log) {
    auto it = log->itemNames.find(identity);
    if (it != log->itemNames.end()) return it->second;
  }
  return "item";
}

FakeObject::FakeObject(std::string name, CallLog* sharedLog)
    : m_name(std::move(name)), m_pSharedLog(sharedLog) {}

FakeObject::~FakeObject() {
  if (m_bOverReleased)
    ADD_FAILURE() << m_name << ": released more often than referenced";
  else if (RefCount() != 1)
    ADD_FAILURE() << m_name << ": " << (RefCount() - 1) << " reference(s) never released";
}

std::size_t FakeObject::CountOf(const std::string& method) const {
  return static_cast<std::size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&](auto& c) {
    // Requiring "(" right after the name keeps GetUserInfo2(...) from counting as GetUserInfo.
    return c.compare(0, method.size(), method) == 0 && c.size() > method.size() &&
           c[method.size()] == '(';
  }));
}

HRESULT FakeObject::Record(const char* method, const std::string& args, HRESULT def) {
  std::string call = std::string(method) + "(" + args + ")";
  if (m_bExpectNoCalls) ADD_FAILURE() << m_name << ": unexpected call " << call;
  // The shared log copies the text before the next line moves it away.
  if (m_pSharedLog) m_pSharedLog->entries.push_back(m_name + "." + call);
  m_calls.push_back(std::move(call));
  auto it = m_results.find(method);
  return it == m_results.end() ? def : it->second;
}

void FakeObject::OnFinalRelease() {
  m_bOverReleased = true;
}

}  // namespace pvtest
