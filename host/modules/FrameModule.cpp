#include "host/modules/FrameModule.h"

BEGIN_INTERFACE_MAP(CFrameModule, CCmdTarget)
INTERFACE_PART(GUID_HostFrame, m_xFrame)
END_INTERFACE_MAP()
