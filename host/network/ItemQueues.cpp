#include "host/network/ItemQueues.h"

bool CItemQueues::Push(const GUID& discussion, ITEWPluginData* pItem) {
  std::deque<ComPtr<ITEWPluginData>>& queue = m_queues[discussion];
  if (!pItem || queue.size() >= kMaxQueuedItems) return false;
  queue.emplace_back(pItem);
  ++m_nTotal;
  if (m_listener) m_listener(discussion, true);
  return true;
}

ComPtr<ITEWPluginData> CItemQueues::Front(const GUID& discussion, bool bTake) {
  auto it = m_queues.find(discussion);
  if (it == m_queues.end() || it->second.empty()) return {};
  ComPtr<ITEWPluginData> pItem = it->second.front();
  if (bTake) {
    it->second.pop_front();
    --m_nTotal;
    if (it->second.empty()) m_queues.erase(it);
    if (m_listener) m_listener(discussion, false);
  }
  return pItem;
}

std::size_t CItemQueues::Count(const GUID& discussion) const {
  auto it = m_queues.find(discussion);
  return it == m_queues.end() ? 0 : it->second.size();
}
