// The host's event source (IHostEvents): one connection point for the host event interface,
// through which every connected sink hears of changes of users and discussions. The host's nine
// events, by dispatch id (kinds of object: 1 user, 4 discussion):
//
//   1 ()                     the directory was loaded afresh (at sign-in)
//   2 (kind, number)         a user was added: (1, user number)
//   3 (state)                the signed-in user's own state changed
//   4 (left, code)           a sent item is done: (items still on their way, its done code)
//   5 (kind, id, state)      a user's online state changed: (1, "<n>.0.1", new state)
//   6 (up, members, 0)       the network came up (1) or went down (0), with the members it serves
//   7 (kind, id, count)      a discussion was added: (4, "{GUID}", its member count)
//   8 (count)                an item arrived: the items now queued for all discussions
//   9 (kind, id)             a profile changed: a user's names or face (1, "<n>.0.1"), a
//                            discussion's title, option flag or members (4, "{GUID}")
//
// Integers travel as VT_I4 and identifiers by reference (VT_VARIANT | VT_BYREF), as sinks expect.
#pragma once

#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"
#include "platform/com/ConnectionPointImpl.h"

#include <cstdint>

class CHostDirectory;
struct CDirectoryChange;

class CEventsModule : public CCmdTarget {
 public:
  CEventsModule();
  ~CEventsModule() override;

  // Fires the directory's changes (events 2, 5, 7, 9; event 3 for nSelfUin's own state) until
  // the module goes; the directory must outlive the module.
  void Watch(CHostDirectory* pDirectory, int32_t nSelfUin);

  // The events; each returns the number of sinks that took it.
  UINT FireDirectoryLoaded();
  UINT FireUserAdded(int32_t nUin);
  UINT FireSelfState(int32_t nState);
  UINT FireSendDone(LONG nLeft, LONG nCode);
  UINT FireUserState(int32_t nUin, int32_t nState);
  UINT FireNetwork(bool bUp, LONG nMembers);
  UINT FireDiscussionAdded(const GUID& id, LONG nMembers);
  UINT FireItemArrived(LONG nQueued);
  UINT FireUserProfile(int32_t nUin);
  UINT FireDiscussionProfile(const GUID& id);

  std::size_t ConnectionCount() const { return m_point.GetConnectionCount(); }
  // Lets every sink go; the host calls it when it shuts down.
  void DisconnectAll() { m_point.DisconnectAll(); }

  DECLARE_INTERFACE_MAP()

 private:
  UINT Fire(DISPID dispid, VARIANT* pArgs, UINT nArgs);
  void OnDirectoryChange(const CDirectoryChange& change, CHostDirectory* pDirectory);

  class XEvents : public CInterfacePart<CEventsModule, IHostEvents> {
   public:
    using CInterfacePart::CInterfacePart;
  } m_xEvents{this};

  class XContainer : public CInterfacePart<CEventsModule, IConnectionPointContainer> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
  } m_xContainer{this};

  CConnectionPoint m_point{&m_xContainer, IID_HostEventInterface};
  int32_t m_nSelfUin = 0;
  CHostDirectory* m_pWatched = nullptr;
  int m_nObserver = 0;
};
