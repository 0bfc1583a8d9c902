// The host's file object: an attached file inside a rich-text editor. It holds the file's name
// and bytes, draws itself as the file type's icon with the name and size (or, without the bytes,
// as unavailable), persists itself inside RTF in the "Package" layout, and offers three verbs:
// load a path (1000), open the file with the desktop's application (0) and save it elsewhere (1).
//
// A file object may come from a received document, so nothing it holds names a place to write:
// its name is cleaned (FileName.h) before it is used, opening writes a copy into a private
// temporary folder, and saving writes only where the user chose.
#pragma once

#include "kestrum/IFileObject.h"
#include "platform/com/CmdTarget.h"
#include "platform/com/ComPtr.h"
#include "platform/richedit/ole/OleObjects.h"

#include <cstdint>
#include <string>

class CFileObject : public CCmdTarget {
 public:
  // Files larger than this keep their name and size but not their bytes: they can be shown and
  // refused by the size check before sending, not opened, saved or persisted.
  static constexpr int64_t kMaxHeldBytes = 64ll * 1024 * 1024;
  // The extent the object asks for, in HIMETRIC (0.01 mm): room for the icon and two lines.
  static constexpr SIZEL kExtent{3387, 2117};  // 128 × 80 pixels at 96 dpi

  CFileObject() = default;
  ~CFileObject() override = default;

  // Reads a regular file. The name (the path's last component, cleaned) is kept whatever
  // happens; a missing, unreadable or non-regular path gives a failure and no bytes. A file above
  // kMaxHeldBytes gives S_FALSE: the size is known, the bytes are not held.
  HRESULT LoadFile(const char* szPath);

  const std::string& Name() const { return m_szName; }
  int64_t Size() const { return m_nSize; }
  bool HoldsBytes() const { return m_bHoldsBytes; }
  const std::string& Bytes() const { return m_bytes; }

  // The verbs beyond the standard ones.
  static constexpr LONG kVerbOpen = OLEIVERB_PRIMARY;
  static constexpr LONG kVerbSaveAs = 1;

 protected:
  class XOleObject : public CInterfacePart<CFileObject, IOleObject> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT SetClientSite(IOleClientSite* pClientSite) override;
    HRESULT GetClientSite(IOleClientSite** ppClientSite) override;
    HRESULT Close(DWORD dwSaveOption) override;
    HRESULT DoVerb(LONG iVerb, const MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                   HWND hwndParent, LPCRECT lprcPosRect) override;
    HRESULT GetUserClassID(CLSID* pClsid) override;
    HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT SetContainedObject(BOOL fContained) override;
  } m_xOleObject{this};

  class XViewObject : public CInterfacePart<CFileObject, IViewObject> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT Draw(DWORD dwDrawAspect, LONG lindex, HDC hdc, LPCRECT lprcBounds) override;
  } m_xViewObject{this};

  class XPersistRtf : public CInterfacePart<CFileObject, IPersistRtf> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetObjClass(BSTR* pbstrClass) override;
    HRESULT Save(VARIANT* pvarData) override;
    HRESULT Load(const BYTE* pData, ULONG cbData, DWORD* pdwAspect) override;
  } m_xPersistRtf{this};

  class XPersistFile : public CInterfacePart<CFileObject, IPersistFile> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) override;
    HRESULT GetCurFile(LPOLESTR* ppszFileName) override;
  } m_xPersistFile{this};

  class XFileObject : public CInterfacePart<CFileObject, IFileObject> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT LoadFile(const char* lpszPath) override;
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT GetFileSize(LONG* pnSize) override;
  } m_xFileObject{this};

  DECLARE_INTERFACE_MAP()

 private:
  void Clear();
  // What the user is told when a verb cannot be done; the text is followed by the file's name
  // (or, for saving, the chosen path).
  static constexpr char kMessageCaption[] = "TEW提示";
  static constexpr char kNoBytesText[] = "附件内容不可用（文件过大或未能读取）：";
  static constexpr char kCannotOpenText[] = "无法打开附件：";
  static constexpr char kCannotSaveText[] = "无法保存附件到：";
  static HRESULT Refuse(HWND hwndParent, HRESULT hr, const std::string& szText);
  // Verb 0: a copy in a new private folder, opened by the desktop.
  HRESULT OpenCopy(HWND hwndParent);
  // Verb 1: a copy where the user chooses.
  HRESULT SaveCopy(HWND hwndParent);

  std::string m_szName;        // cleaned: safe to join to a folder
  std::string m_szSourcePath;  // where the bytes came from; recorded, never written to
  std::string m_bytes;
  int64_t m_nSize = 0;
  bool m_bHoldsBytes = false;
  bool m_bContained = false;
  ComPtr<IOleClientSite> m_pClientSite;
};
