// Which discussion's window asked for attention. The plug-in flashes a discussion's window
// (FlashWindow of the window layer) when an item arrives for it and the window is not the active
// one; it says nothing of the discussion. The host knows which discussion's arrival it is
// delivering while it calls OnDataCome, so this driver stands between the host and the plug-in:
// during that call it puts a services wrapper in place whose FlashWindow names the discussion
// to the listener, and then flashes as the services before it would. Every other service, and
// every call outside an arrival, goes to the services in place as before.
#pragma once

#include "host/HostSession.h"

#include <functional>

class QWidget;

class CAttentionDriver : public IPluginDriver {
 public:
  using Listener = std::function<void(const GUID& discussion, QWidget* pWindow)>;
  // pInner: the plug-in's driver (borrowed, alive while this one is in use).
  CAttentionDriver(IPluginDriver* pInner, Listener listener)
      : m_pInner(pInner), m_listener(std::move(listener)) {}

  void ViewDiscussion(const GUID& discussion) override { m_pInner->ViewDiscussion(discussion); }
  void DataCame(const GUID& discussion) override;
  void NewDiscussion() override { m_pInner->NewDiscussion(); }

 private:
  IPluginDriver* m_pInner;
  Listener m_listener;
};
