#include "platform/richedit/ole/DataObject.h"

#include "platform/com/CmdTarget.h"
#include "platform/richedit/ole/ShellFileList.h"

#include <QMimeData>
#include <QPointer>

#include <cstring>
#include <optional>

namespace richedit {

inline constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068u);

QByteArray RtfOfMimeData(const QMimeData* pData) {
  if (!pData) return {};
  for (const char* szMime : {kMimeRtf, kMimeRtfApplication}) {
    const QString mime = QString::fromLatin1(szMime);
    if (pData->hasFormat(mime)) return pData->data(mime);
  }
  return {};
}

bool HasFileList(const QMimeData* pData) {
  return pData && (pData->hasFormat(QString::fromLatin1(kMimeUriList)) ||
                   pData->hasFormat(QString::fromLatin1(kMimeGnomeCopiedFiles)));
}

QByteArray FileListBlockOfMimeData(const QMimeData* pData) {
  if (!pData) return {};
  const QString gnome = QString::fromLatin1(kMimeGnomeCopiedFiles);
  if (pData->hasFormat(gnome)) {
    const QList<QUrl> urls = ParseGnomeCopiedFiles(pData->data(gnome));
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

// Reads each format of the data once: all of them at once, or (on demand) only when a format is
// first asked for. What was read stays when the data goes.
class CMimeDataObject : public CCmdTarget {
 public:
  CMimeDataObject(const QMimeData* pData, bool bOnDemand)
      : m_pData(const_cast<QMimeData*>(pData)), m_bHasText(pData->hasText()) {
    if (!bOnDemand)
      for (CLIPFORMAT cf :
           {CLIPFORMAT{CF_TEXT}, RtfClipboardFormat(), ShellIdListClipboardFormat()})
        BytesOf(cf);
  }

  DECLARE_INTERFACE_MAP()

  struct XDataObject : CInterfacePart<CMimeDataObject, IDataObject> {
    using CInterfacePart::CInterfacePart;
    HRESULT GetData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) override {
      if (!pMedium) return E_POINTER;
      *pMedium = STGMEDIUM{TYMED_NULL, nullptr, nullptr};
      const HRESULT hr = QueryGetData(pFormatEtc);
      if (hr != S_OK) return hr;
      const QByteArray* bytes = m_pOwner->BytesOf(pFormatEtc->cfFormat);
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
      if (!m_pOwner->Offers(pFormatEtc->cfFormat)) return DV_E_FORMATETC;
      if (pFormatEtc->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
      if (pFormatEtc->lindex != -1) return DV_E_LINDEX;
      if (!(pFormatEtc->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
      return S_OK;
    }
  } m_xDataObject{this};

 private:
  enum EFormat { kText, kWideText, kRtf, kFileList, kFormats };

  static std::optional<EFormat> FormatOf(CLIPFORMAT cf) {
    if (cf == CF_TEXT) return kText;
    if (cf == CF_UNICODETEXT) return kWideText;
    if (cf == RtfClipboardFormat()) return kRtf;
    if (cf == ShellIdListClipboardFormat()) return kFileList;
    return std::nullopt;
  }

  // Whether the data carries the format; text is known without reading it.
  bool Offers(CLIPFORMAT cf) {
    const std::optional<EFormat> format = FormatOf(cf);
    if (!format) return false;
    if ((*format == kText || *format == kWideText) && !m_read[*format])
      return m_bHasText && m_pData;
    return BytesOf(cf) != nullptr;
  }

  // The bytes a format gives, zero-terminated where the format is a text; null when the data
  // does not carry it (or went before the format was read).
  const QByteArray* BytesOf(CLIPFORMAT cf) {
    const std::optional<EFormat> format = FormatOf(cf);
    if (!format) return nullptr;
    if (!m_read[*format] && m_pData) {
      m_read[*format] = true;
      Read(*format);
    }
    return m_bytes[*format] ? &*m_bytes[*format] : nullptr;
  }

  void Read(EFormat format) {
    switch (format) {
      case kText:
      case kWideText: {
        if (!m_bHasText) return;
        // Both spellings of the text come from one read of it.
        const QString szText = m_pData->text();
        m_bytes[kText] = szText.toUtf8() + QByteArray(1, '\0');
        m_bytes[kWideText] = QByteArray(reinterpret_cast<const char*>(szText.utf16()),
                                        szText.size() * static_cast<qsizetype>(sizeof(char16_t))) +
                             QByteArray(2, '\0');
        m_read[kText] = m_read[kWideText] = true;
        return;
      }
      case kRtf: {
        const QByteArray rtf = RtfOfMimeData(m_pData);
        if (!rtf.isEmpty()) m_bytes[kRtf] = rtf + QByteArray(1, '\0');
        return;
      }
      case kFileList: {
        const QByteArray block = FileListBlockOfMimeData(m_pData);
        if (!block.isEmpty()) m_bytes[kFileList] = block;
        return;
      }
      case kFormats:
        return;
    }
  }

  QPointer<QMimeData> m_pData;  // null once the data went
  bool m_bHasText;
  bool m_read[kFormats] = {};
  std::optional<QByteArray> m_bytes[kFormats];
};

BEGIN_INTERFACE_MAP(CMimeDataObject, CCmdTarget)
INTERFACE_PART(IID_IDataObject, m_xDataObject)
END_INTERFACE_MAP()

}  // namespace

ComPtr<IDataObject> CreateMimeDataObject(const QMimeData* pData) {
  if (!pData) return {};
  auto* pObject = new CMimeDataObject(pData, false);
  return ComPtr<IDataObject>::Adopt(&pObject->m_xDataObject);
}

ComPtr<IDataObject> CreateMimeDataObjectOnDemand(const QMimeData* pData) {
  if (!pData) return {};
  auto* pObject = new CMimeDataObject(pData, true);
  return ComPtr<IDataObject>::Adopt(&pObject->m_xDataObject);
}

}  // namespace richedit
