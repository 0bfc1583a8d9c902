// The items the host holds for each discussion until the plug-in takes them (GetPluginData), in
// the order they arrived. Each queue is bounded: an item beyond kMaxQueuedItems is refused, and
// the caller reports it, rather than letting a peer grow the host without end. A listener hears of
// each change, so that a view of the counts need not poll.
#pragma once

#include "common/ITEWPluginData.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"

#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <map>

inline constexpr std::size_t kMaxQueuedItems = 4096;

// An order of GUIDs for maps: by their bytes.
struct CGuidLess {
  bool operator()(const GUID& a, const GUID& b) const {
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
  }
};

class CItemQueues {
 public:
  // False, and nothing queued, when the discussion's queue is full.
  bool Push(const GUID& discussion, ITEWPluginData* pItem);
  // The first item of the discussion (a counted reference), taken out when bTake; null when none.
  ComPtr<ITEWPluginData> Front(const GUID& discussion, bool bTake);
  std::size_t Count(const GUID& discussion) const;
  std::size_t Total() const { return m_nTotal; }

  // Told of every change of a discussion's queue, after it was made: bAdded for an item queued,
  // otherwise one taken. One listener; an empty function removes it.
  using Listener = std::function<void(const GUID& discussion, bool bAdded)>;
  void SetListener(Listener listener) { m_listener = std::move(listener); }

 private:
  std::map<GUID, std::deque<ComPtr<ITEWPluginData>>, CGuidLess> m_queues;
  std::size_t m_nTotal = 0;
  Listener m_listener;
};
