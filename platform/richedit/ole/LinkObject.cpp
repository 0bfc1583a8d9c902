#include "platform/richedit/ole/LinkObject.h"

#include "platform/com/Bstr.h"
#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/richedit/ole/IconLook.h"
#include "platform/richedit/ole/SimpleOleObject_p.h"
#include "platform/ui/kernel/Services.h"

#include <QFileIconProvider>
#include <QFileInfo>

namespace richedit {
namespace {

class CLinkObject : public CSimpleOleObject {
 public:
  explicit CLinkObject(const QString& szPath)
      : m_szPath(szPath), m_szName(QFileInfo(szPath).fileName()) {
    if (m_szName.isEmpty()) m_szName = szPath;
  }

  DECLARE_INTERFACE_MAP()

  struct XPersistFile : CInterfacePart<CLinkObject, IPersistFile> {
    using CInterfacePart::CInterfacePart;
    HRESULT GetClassID(CLSID* pClassID) override {
      if (!pClassID) return E_POINTER;
      *pClassID = CLSID_LinkObject;
      return S_OK;
    }
    HRESULT Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }  // a link is made for one path
    HRESULT GetCurFile(LPOLESTR* ppszFileName) override {
      if (!ppszFileName) return E_POINTER;
      const QString& szPath = m_pOwner->m_szPath;
      *ppszFileName = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(szPath.utf16()),
                                        static_cast<UINT>(szPath.size()));
      return *ppszFileName ? S_OK : E_OUTOFMEMORY;
    }
  } m_xPersistFile{this};

 protected:
  CLSID ClassId() const override { return CLSID_LinkObject; }

  bool ExtentIn(DWORD dwAspect, SIZEL* pSizel) const override {
    if (dwAspect != DVASPECT_CONTENT && dwAspect != DVASPECT_ICON) return false;
    *pSizel = IconLookExtent(m_szName);
    return true;
  }

  bool DrawIn(DWORD dwAspect, QPainter& painter, const QRect& bounds) override {
    if (dwAspect != DVASPECT_CONTENT && dwAspect != DVASPECT_ICON) return false;
    const QIcon icon = QFileIconProvider().icon(QFileInfo(m_szPath));
    DrawIconLook(painter, bounds, icon.pixmap(kIconPixels, kIconPixels), m_szName);
    return true;
  }

  HRESULT RunVerb(LONG iVerb, HWND hwndParent) override {
    if (iVerb != OLEIVERB_PRIMARY && iVerb != OLEIVERB_OPEN && iVerb != OLEIVERB_SHOW)
      return OLEOBJ_S_INVALIDVERB;
    return GetUiServices()->ShellOpen(hwndParent, m_szPath.toUtf8().toStdString()) ? S_OK : E_FAIL;
  }

 private:
  QString m_szPath;
  QString m_szName;
};

BEGIN_INTERFACE_MAP(CLinkObject, CSimpleOleObject)
INTERFACE_PART(IID_IPersistFile, m_xPersistFile)
END_INTERFACE_MAP()

}  // namespace

ComPtr<IOleObject> CreateLinkObject(const QString& szPath) {
  auto* pObject = new CLinkObject(szPath);
  return ComPtr<IOleObject>::Adopt(pObject->OleObject());
}

}  // namespace richedit
