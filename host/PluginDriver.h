// The host's calls into its plug-in on behalf of its modules and paths (IPluginDriver): each
// call's failure, and anything thrown across it, is logged with the call's name; the host goes
// on.
#pragma once

#include "host/HostSession.h"
#include "kestrum/PluginHost.h"

class CPluginDriver : public IPluginDriver {
 public:
  explicit CPluginDriver(IKestrumPlugin* pPlugin) : m_pPlugin(pPlugin) {}

  void ViewDiscussion(const GUID& discussion) override;
  void DataCame(const GUID& discussion) override;
  void NewDiscussion() override;

 private:
  IKestrumPlugin* m_pPlugin;  // borrowed: the host holds it while the driver is in use
};
