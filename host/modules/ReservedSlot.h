// A reserved position of a host module's table (kestrum/HostModules.h): answered E_NOTIMPL.
#pragma once

#define HOST_RESERVED_SLOT(n) \
  HRESULT Reserved##n() override { return E_NOTIMPL; }
