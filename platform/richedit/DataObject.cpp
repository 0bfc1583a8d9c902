#include "platform/richedit/DataObject.h"

#include "platform/com/CmdTarget.h"
#include "platform/richedit/ShellFileList.h"

#include <QMimeData>

#include <cstring>
#include <optional>

namespace richedit {

inline constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068u);

QByteArray RtfOfMimeData(const QMimeData* pData) {
  if (!pData) return {};
  // The first type present is taken even if its data is empty; the second is then not tried.
  for (const char* szMime : {kMimeRtf, kMimeRtfApplication}) {
    const QString mime = QString::fromLatin1(szMime);
    if (pData->hasFormat(mime)) return pData->data(mime);
  }
  return {};
}

// Looks only at the type names, so true does not promise that the list holds a usable entry.
bool HasFileList(const QMimeData* pData) {
  return pData && (pData->hasFormat(QString::fromLatin1(kMimeUriList)) ||
                   pData->hasFormat(QString::fromLatin1(kMimeGnomeCopiedFiles)));
}

QByteArray FileListBlockOfMimeData(const QMimeData* pData) {
  if (!pData) return {};
  const QString gnome = QString::fromLatin1(kMimeGnomeCopiedFiles);
  if (pData->hasFormat(gnome)) {
    const QList<QUrl> urls = ParseGnomeCopiedFiles(pData->data(gnome));
    // A GNOME list that parses to nothing falls through to the plain URI list.
    if (!urls.isEmpty()) return EncodeShellFileList(urls);
  }
  const QString uriList = QString::fromLatin1(kMimeUriList);
  if (pData->hasFormat(uriList)) return EncodeShellFileList(ParseUriList(pData->data(uriList)));
  return {};
}

CLIPFORMAT RtfClipboardFormat() {
  static const CLIPFORMAT cf = static_cast<CLIPFORMAT>(RegisterClipboardFormat(CF_RTF));
  return cf;
}

CLIPFORMAT ShellIdListClipboardFormat() {
  static const CLIPFORMAT cf = static_cast<CLIPFORMAT>(RegisterClipboardFormat(CFSTR_SHELLIDLIST));
  return cf;
}

namespace {

class CMimeDataObject : public CCmdTarget {
 public:
  explicit CMimeDataObject(const QMimeData* pData) {
    if (pData->hasText()) {
      const QString szText = pData->text();
      m_text = szText.toUtf8();
      m_wideText = QByteArray(reinterpret_cast<const char*>(szText.utf16()),
                              szText.size() * static_cast<qsizetype>(sizeof(char16_t)));
      m_bHasText = true;
    }
    m_rtf = RtfOfMimeData(pData);
    m_fileList = FileListBlockOfMimeData(pData);
  }

  DECLARE_INTERFACE_MAP()

  struct XDataObject : CInterfacePart<CMimeDataObject, IDataObject> {
    using CInterfacePart::CInterfacePart;
    HRESULT GetData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) override {
      if (!pMedium) return E_POINTER;
      *pMedium = STGMEDIUM{TYMED_NULL, nullptr, nullptr};
      const HRESULT hr = QueryGetData(pFormatEtc);
      if (hr != S_OK) return hr;
      const std::optional<QByteArray> bytes = m_pOwner->BytesOf(pFormatEtc->cfFormat);
      HGLOBAL hGlobal = GlobalAlloc(GHND, static_cast<std::size_t>(bytes->size()));
      void* pTarget = hGlobal ? GlobalLock(hGlobal) : nullptr;
      if (!pTarget) {
        if (hGlobal) GlobalFree(hGlobal);
        return E_OUTOFMEMORY;
      }
      std::memcpy(pTarget, bytes->constData(), static_cast<std::size_t>(bytes->size()));
      GlobalUnlock(hGlobal);
      *pMedium = STGMEDIUM{TYMED_HGLOBAL, hGlobal, nullptr};
      return S_OK;
    }
    HRESULT QueryGetData(FORMATETC* pFormatEtc) override {
      if (!pFormatEtc) return E_POINTER;
      if (!m_pOwner->BytesOf(pFormatEtc->cfFormat)) return DV_E_FORMATETC;
      if (pFormatEtc->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
      if (pFormatEtc->lindex != -1) return DV_E_LINDEX;
      if (!(pFormatEtc->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
      return S_OK;
    }
  } m_xDataObject{this};

 private:
  // The bytes a format gives, zero-terminated where the format is a text; none when the data
  // does not carry it.
  std::optional<QByteArray> BytesOf(CLIPFORMAT cf) const {
    if (cf == CF_TEXT && m_bHasText) return m_text + QByteArray(1, '\0');
    if (cf == CF_UNICODETEXT && m_bHasText) return m_wideText + QByteArray(2, '\0');
    if (cf == RtfClipboardFormat() && !m_rtf.isEmpty()) return m_rtf + QByteArray(1, '\0');
    if (cf == ShellIdListClipboardFormat() && !m_fileList.isEmpty()) return m_fileList;
    return std::nullopt;
  }

  bool m_bHasText = false;
  QByteArray m_text;
  QByteArray m_wideText;
  QByteArray m_rtf;
  QByteArray m_fileList;
};

BEGIN_INTERFACE_MAP(CMimeDataObject, CCmdTarget)
INTERFACE_PART(IID_IDataObject, m_xDataObject)
END_INTERFACE_MAP()

}  // namespace

ComPtr<IDataObject> CreateMimeDataObject(const QMimeData* pData) {
  if (!pData) return {};
  auto* pObject = new CMimeDataObject(pData);
  return ComPtr<IDataObject>::Adopt(&pObject->m_xDataObject);
}

}  // namespace richedit
