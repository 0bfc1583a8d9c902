// The host's pictures (IHostImages): icons of the host's resource module by number, and the two
// image lists of the member list, large (32 pixels) and small (16), with three pictures per face
// in the order online, offline, away (index face × 3 + state picture). The faces are drawn by
// the host: a disc of the face's own colour, grey when offline, with a moon when away.
// Handles stay the module's: callers do not free them.
#pragma once

#include "host/HostSession.h"
#include "host/modules/ReservedSlot.h"
#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"
#include "platform/ui/controls/ImageList.h"

inline constexpr int kFacePicturesPerFace = 3;

class CImagesModule : public CCmdTarget {
 public:
  explicit CImagesModule(CHostSession* pSession) : m_pSession(pSession) {}
  ~CImagesModule() override;

 protected:
  class XImages : public CInterfacePart<CImagesModule, IHostImages> {
   public:
    using CInterfacePart::CInterfacePart;
    // E_FAIL and null for a number the resources do not have.
    HRESULT GetIcon(LONG id, HICON* icon, BOOL small) override;
    HOST_RESERVED_SLOT(4)
    HOST_RESERVED_SLOT(5)
    HRESULT GetImageLists(HIMAGELIST* large, HIMAGELIST* small) override;
  } m_xImages{this};

  DECLARE_INTERFACE_MAP()

 private:
  bool MakeLists();

  CHostSession* m_pSession;
  CImageList m_large, m_small;
  bool m_bMade = false;
};
