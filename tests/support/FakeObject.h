// The base of every fake of the recording host: a command target that logs each call as
// "Method(args)", answers what the test set for the method, and can fail the test on any call.
//
// Fakes are owned by the test (usually through FakeHost), not by their reference count: the
// count starts at 1 for the owner, never deletes the object, and must be back at 1 when the fake
// goes, so a reference that a caller took and never released (or released twice) fails the test.
#pragma once

#include "platform/com/CmdTarget.h"

#include <map>
#include <string>
#include <vector>

namespace pvtest {

// Calls of several fakes in the order they happened, as "Object.Method(args)", and the names
// that the test gave to data items so that the logs can tell them apart.
struct CallLog {
  std::vector<std::string> entries;
  std::map<const IUnknown*, std::string> itemNames;  // by the item's IUnknown identity
};

// The object's identity (its IUnknown) with a new reference, or null for null or an object that
// does not answer.
IUnknown* IdentityOf(IUnknown* object);

// An item as the logs show it: the test's name for it, "item" without one, or "null".
std::string DescribeItem(const CallLog* log, IUnknown* item);

class FakeObject : public CCmdTarget {
 public:
  explicit FakeObject(std::string name, CallLog* sharedLog = nullptr);
  ~FakeObject() override;

  const std::string& Name() const { return m_name; }
  // This object's calls, in order, as "Method(args)".
  const std::vector<std::string>& Calls() const { return m_calls; }
  std::size_t CallCount() const { return m_calls.size(); }
  // How often the method was called.
  std::size_t CountOf(const std::string& method) const;
  void ClearCalls() { m_calls.clear(); }

  // While set, every call fails the test (and is still recorded).
  void ExpectNoCalls(bool on = true) { m_bExpectNoCalls = on; }
  // The result the method answers from now on (instead of its default).
  void SetResult(const std::string& method, HRESULT hr) { m_results[method] = hr; }

 protected:
  CallLog* SharedLog() const { return m_pSharedLog; }
  // Logs the call and returns the result set for the method, or def.
  HRESULT Record(const char* method, const std::string& args = {}, HRESULT def = S_OK);
  // Owned by the test: the count never deletes the object.
  void OnFinalRelease() override;

 private:
  std::string m_name;
  CallLog* m_pSharedLog;
  std::vector<std::string> m_calls;
  std::map<std::string, HRESULT> m_results;
  bool m_bExpectNoCalls = false;
  bool m_bOverReleased = false;
};

}  // namespace pvtest
