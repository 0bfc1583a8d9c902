/*
 * Keeps the registered object factories and asks them in registration order; the first to accept a
 * class name or character format wins. Null and repeated registrations are ignored. The pointers
 * are borrowed, so a factory must stay alive until it is unregistered.
 */
#include "platform/richedit/rtf/RtfObjectFactory.h"

#include <algorithm>

namespace rtf {

void CRtfObjectFactories::Register(IRtfObjectFactory* pFactory) {
  if (pFactory && std::find(m_factories.begin(), m_factories.end(), pFactory) == m_factories.end())
    m_factories.push_back(pFactory);
}

void CRtfObjectFactories::Unregister(IRtfObjectFactory* pFactory) {
  m_factories.erase(std::remove(m_factories.begin(), m_factories.end(), pFactory),
                    m_factories.end());
}

IRtfObjectFactory* CRtfObjectFactories::FindByClass(const QString& szClass) const {
  for (IRtfObjectFactory* pFactory : m_factories)
    if (pFactory->ClaimsClass(szClass)) return pFactory;
  return nullptr;
}

bool CRtfObjectFactories::SaveObject(const QTextCharFormat& format, CRtfObject* pObject) const {
  for (IRtfObjectFactory* pFactory : m_factories)
    if (pFactory->SaveObject(format, pObject)) return true;
  return false;
}

}  // namespace rtf
