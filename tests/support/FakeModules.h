// Fakes of the eleven host modules. Each records its calls (FakeObject) and answers from the
// public fields a test sets; SetResult(method, hr) makes a method fail (or answer otherwise)
// without touching its out-values. Reserved positions record "ReservedN()" and answer E_NOTIMPL.
#pragma once

#include "kestrum/HostModules.h"
#include "platform/com/ConnectionPointImpl.h"
#include "tests/support/FakeObject.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pvtest {

class FakeDataStore;

// Reserved method of a fake's interface part: recorded, E_NOTIMPL.
#define PVTEST_RESERVED(n)                                 \
  HRESULT Reserved##n() override {                         \
    return m_pOwner->Record("Reserved" #n, {}, E_NOTIMPL); \
  }

class FakeHostStatus : public FakeObject {
 public:
  explicit FakeHostStatus(CallLog* log = nullptr);
  IHostStatus* Get() { return &m_xStatus; }

  // Handed back by GetSelfStatus, all but the caller's size field.
  SelfStatus selfStatus{};
  // GetUserStatus by identifier text ("88.0.1"); others get nDefaultUserState.
  std::map<std::string, LONG> userStates;
  LONG nDefaultUserState = kStateOffline;

  DECLARE_INTERFACE_MAP()

 private:
  class XStatus : public CInterfacePart<FakeHostStatus, IHostStatus> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetSelfStatus(SelfStatus* status) override;
    PVTEST_RESERVED(4)
    HRESULT GetUserStatus(VARIANT userId, LONG* state) override;
  } m_xStatus{this};
};

// A discussion as the user-information fake knows it.
struct FakeDiscussion {
  std::string title;
  std::vector<int32_t> members;
  int32_t nOption = 1;
  // The member count GetDiscussInfo reports, when it is not the size of members (a host that
  // counts more members than a caller's buffer holds).
  std::optional<uint32_t> nReportedCount;
};

class FakeHostUserInfo : public FakeObject {
 public:
  explicit FakeHostUserInfo(CallLog* log = nullptr);
  IHostUserInfo* Get() { return &m_xUserInfo; }

  // Users by identifier text ("88.0.1"); GetUserInfo of anyone else answers E_FAIL and fills
  // nothing.
  std::map<std::string, UserInfo> users;
  void AddUser(const std::string& id, int32_t uin, const char* name, const char* second = "",
               BYTE face = 0);
  // Discussions by their braced GUID text (upper case); others answer E_FAIL.
  std::map<std::string, FakeDiscussion> discussions;
  FakeDiscussion& AddDiscussion(const GUID& id, std::string title, std::vector<int32_t> members,
                                int32_t option = 1);
  // The last record GetDiscussInfo was handed, as the caller had filled it.
  DiscussInfo lastDiscussInfoIn{};

  DECLARE_INTERFACE_MAP()

 private:
  class XUserInfo : public CInterfacePart<FakeHostUserInfo, IHostUserInfo> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetUserInfo(VARIANT userId, UserInfo* info) override;
    PVTEST_RESERVED(4)
    PVTEST_RESERVED(5)
    PVTEST_RESERVED(6)
    PVTEST_RESERVED(7)
    PVTEST_RESERVED(8)
    PVTEST_RESERVED(9)
    PVTEST_RESERVED(10)
    PVTEST_RESERVED(11)
    HRESULT GetDiscussInfo(VARIANT discussId, DiscussInfo* info) override;
    HRESULT SetDiscussInfo(VARIANT discussId, const DiscussInfo* info) override;
  } m_xUserInfo{this};
};

class FakeHostUserInfo2 : public FakeObject {
 public:
  explicit FakeHostUserInfo2(CallLog* log = nullptr);
  IHostUserInfo2* Get() { return &m_xUserInfo2; }

  DECLARE_INTERFACE_MAP()

 private:
  class XUserInfo2 : public CInterfacePart<FakeHostUserInfo2, IHostUserInfo2> {
   public:
    using CInterfacePart::CInterfacePart;
  } m_xUserInfo2{this};
};

class FakeHostDiscussEditor : public FakeObject {
 public:
  explicit FakeHostDiscussEditor(CallLog* log = nullptr);
  IHostDiscussEditor* Get() { return &m_xEditor; }

  // The identifier CreateNewDiscuss hands back.
  std::string newDiscussId;
  // When not empty, EditDiscuss replaces the caller's identifier with it.
  std::string editedDiscussId;
  // The identifier ResolveMembers hands back.
  std::string resolvedDiscussId;

  DECLARE_INTERFACE_MAP()

 private:
  class XEditor : public CInterfacePart<FakeHostDiscussEditor, IHostDiscussEditor> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT CreateNewDiscuss(VARIANT* newId, HWND owner) override;
    HRESULT EditDiscuss(VARIANT* id, HWND owner) override;
    HRESULT ResolveMembers(VARIANT* members, LONG reserved, VARIANT* discussId) override;
  } m_xEditor{this};
};

class FakeHostFrame : public FakeObject {
 public:
  explicit FakeHostFrame(CallLog* log = nullptr);
  IHostFrame* Get() { return &m_xFrame; }

  HWND hMainWnd = nullptr;

  DECLARE_INTERFACE_MAP()

 private:
  class XFrame : public CInterfacePart<FakeHostFrame, IHostFrame> {
   public:
    using CInterfacePart::CInterfacePart;
    PVTEST_RESERVED(3)
    PVTEST_RESERVED(4)
    PVTEST_RESERVED(5)
    PVTEST_RESERVED(6)
    HRESULT GetMainWnd(HWND* wnd) override;
  } m_xFrame{this};
};

class FakeHostCommands : public FakeObject {
 public:
  explicit FakeHostCommands(CallLog* log = nullptr);
  IHostCommands* Get() { return &m_xCommands; }

  DECLARE_INTERFACE_MAP()

 private:
  class XCommands : public CInterfacePart<FakeHostCommands, IHostCommands> {
   public:
    using CInterfacePart::CInterfacePart;
    PVTEST_RESERVED(3)
    PVTEST_RESERVED(4)
    PVTEST_RESERVED(5)
    PVTEST_RESERVED(6)
    PVTEST_RESERVED(7)
    PVTEST_RESERVED(8)
    HRESULT ExecuteCommand(const GUID* command, VARIANT arg1, VARIANT arg2) override;
  } m_xCommands{this};
};

class FakeHostImages : public FakeObject {
 public:
  explicit FakeHostImages(CallLog* log = nullptr);
  IHostImages* Get() { return &m_xImages; }

  // GetIcon by (id, small); others give a null icon and E_FAIL.
  std::map<std::pair<LONG, bool>, HICON> icons;
  HIMAGELIST hLargeImages = nullptr;
  HIMAGELIST hSmallImages = nullptr;

  DECLARE_INTERFACE_MAP()

 private:
  class XImages : public CInterfacePart<FakeHostImages, IHostImages> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetIcon(LONG id, HICON* icon, BOOL small) override;
    PVTEST_RESERVED(4)
    PVTEST_RESERVED(5)
    HRESULT GetImageLists(HIMAGELIST* large, HIMAGELIST* small) override;
  } m_xImages{this};
};

// The event source: its connection point for the host event interface takes the sinks, and
// the test fires the host's nine events through it. FindConnectionPoint, Advise and Unadvise
// are recorded ("Advise()", "Unadvise(cookie)"); SetResult("Advise", hr) refuses connections.
// A sink still connected when the fake goes fails the test (and is disconnected).
class FakeHostEvents : public FakeObject {
 public:
  explicit FakeHostEvents(CallLog* log = nullptr);
  ~FakeHostEvents() override;
  IHostEvents* Get() { return &m_xEvents; }

  std::size_t ConnectionCount() const { return m_point.GetConnectionCount(); }

  // Each fires one event on every connected sink, the arguments in the event's order; a
  // VARIANT goes by reference, so a sink's listeners see the test's own value. The result is
  // the number of sinks that accepted the call.
  UINT FireObjectEvent1();
  UINT FireObjectEvent2(LONG a, LONG b);
  UINT FireObjectEvent3(LONG a);
  UINT FireObjectEvent4(LONG a, LONG b);
  UINT FireStatusChange(LONG kind, VARIANT* id, LONG c);
  UINT FireObjectEvent6(LONG a, LONG b, LONG c);
  UINT FireObjectEvent7(LONG a, VARIANT* v, LONG c);
  UINT FireObjectEvent8(LONG a);
  UINT FireProfileChange(LONG kind, VARIANT* id);
  // Any dispatch id with any arguments, given in the event's order (not reversed).
  UINT FireEvent(DISPID dispid, std::vector<VARIANT> args);

  DECLARE_INTERFACE_MAP()

 private:
  class XEvents : public CInterfacePart<FakeHostEvents, IHostEvents> {
   public:
    using CInterfacePart::CInterfacePart;
  } m_xEvents{this};

  class XContainer : public CInterfacePart<FakeHostEvents, IConnectionPointContainer> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
  } m_xContainer{this};

  // The point, recording the sinks' calls on it.
  class XPoint : public CConnectionPoint {
   public:
    XPoint(FakeHostEvents* owner);
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;

   private:
    FakeHostEvents* m_pOwner;
  } m_point{this};
};

class FakeHostStoreManager : public FakeObject {
 public:
  // store is handed out by GetPluginStore for any owner; null: E_FAIL.
  FakeHostStoreManager(CallLog* log, FakeDataStore* store);
  IHostStoreManager* Get() { return &m_xManager; }

  FakeDataStore* pStore;

  DECLARE_INTERFACE_MAP()

 private:
  class XManager : public CInterfacePart<FakeHostStoreManager, IHostStoreManager> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetPluginStore(const GUID* owner, IUnknown** store) override;
  } m_xManager{this};
};

class FakeHostUserMenu : public FakeObject {
 public:
  explicit FakeHostUserMenu(CallLog* log = nullptr);
  IHostUserMenu* Get() { return &m_xMenu; }

  DECLARE_INTERFACE_MAP()

 private:
  class XMenu : public CInterfacePart<FakeHostUserMenu, IHostUserMenu> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT AddMenuSet(LONG set) override;
    HRESULT AppendMenuItem(UINT flags, UINT id, const char* text, HMENU subMenu) override;
    HRESULT ShowUserMenu(HWND owner, VARIANT users, LONG flags) override;
  } m_xMenu{this};
};

class FakeHostNotify : public FakeObject {
 public:
  explicit FakeHostNotify(CallLog* log = nullptr);
  IHostNotify* Get() { return &m_xNotify; }

  DECLARE_INTERFACE_MAP()

 private:
  class XNotify : public CInterfacePart<FakeHostNotify, IHostNotify> {
   public:
    using CInterfacePart::CInterfacePart;
    PVTEST_RESERVED(3)
    PVTEST_RESERVED(4)
    PVTEST_RESERVED(5)
    PVTEST_RESERVED(6)
    PVTEST_RESERVED(7)
    PVTEST_RESERVED(8)
    PVTEST_RESERVED(9)
    PVTEST_RESERVED(10)
    PVTEST_RESERVED(11)
    PVTEST_RESERVED(12)
    PVTEST_RESERVED(13)
    PVTEST_RESERVED(14)
    HRESULT NotifyChange(LONG what, VARIANT id) override;
  } m_xNotify{this};
};

}  // namespace pvtest
