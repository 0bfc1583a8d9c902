// Data in and out of a control: paste and drop through the owner's callback, then the control's
// own import (RTF with its objects, a picture, plain text); copy, cut and drags out as RTF and
// plain text; the context menu the callback may hand back.
#include "platform/richedit/RichEditCtrl.h"
#include "platform/richedit/RichEditObjects_p.h"
#include "platform/richedit/ole/DataObject.h"
#include "platform/richedit/ole/PictureObject.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/richedit/rtf/RtfWriter.h"
#include "platform/ui/dialogs/Menu.h"

#include <QImage>
#include <QMimeData>
#include <QPoint>
#include <QTextCursor>
#include <QTextDocument>

using richedit::CObjectContainer;

namespace {

enum class EImport { None, Rtf, Picture, Text };

// What the control itself would import of the data, in the format the callback asked for (0:
// the richest there is). A list of files is never taken as its text. Hovering reads no data: RTF
// offered counts as RTF there.
EImport ImportOf(const QMimeData* pData, CLIPFORMAT cf, bool bHovering = false) {
  const bool bRtf = bHovering
                        ? pData->hasFormat(QString::fromLatin1(richedit::kMimeRtf)) ||
                              pData->hasFormat(QString::fromLatin1(richedit::kMimeRtfApplication))
                        : !richedit::RtfOfMimeData(pData).isEmpty();
  const bool bText = pData->hasText() && !richedit::HasFileList(pData);
  if (cf == CF_TEXT || cf == CF_UNICODETEXT) return bText ? EImport::Text : EImport::None;
  if (cf != 0 && cf == richedit::RtfClipboardFormat()) return bRtf ? EImport::Rtf : EImport::None;
  if (cf != 0) return EImport::None;
  if (bRtf) return EImport::Rtf;
  if (pData->hasImage()) return EImport::Picture;
  if (bText) return EImport::Text;
  return EImport::None;
}

}  // namespace

bool CRichEditObjects::CanImport(const QMimeData* pData, DWORD reco) const {
  if (!pData) return false;
  if (IRichEditOleCallback* pCallback = m_pImpl->pCallback.Get()) {
    ComPtr<IDataObject> pDataObject = richedit::CreateMimeDataObjectOnDemand(pData);
    CLIPFORMAT cf = 0;
    const HRESULT hr = pCallback->QueryAcceptData(pDataObject.Get(), &cf, reco, FALSE, nullptr);
    if (FAILED(hr)) return false;
    if (hr == S_FALSE) return true;  // the owner will take the drop itself
    return ImportOf(pData, cf, true) != EImport::None || richedit::HasFileList(pData);
  }
  return ImportOf(pData, 0, true) != EImport::None;
}

bool CRichEditObjects::Import(const QMimeData* pData, DWORD reco, QTextCursor& cursor) {
  QTextDocument* pDocument = cursor.document();
  if (!pData || !pDocument) return false;
  const int nRevision = pDocument->revision();
  CLIPFORMAT cf = 0;
  if (ComPtr<IRichEditOleCallback> pCallback = m_pImpl->pCallback) {
    ComPtr<IDataObject> pDataObject = richedit::CreateMimeDataObject(pData);
    const HRESULT hr = pCallback->QueryAcceptData(pDataObject.Get(), &cf, reco, TRUE, nullptr);
    // S_FALSE: the owner imported what it wanted; anything but S_OK: nothing is imported.
    if (hr != S_OK) return pDocument->revision() != nRevision;
  }

  switch (ImportOf(pData, cf)) {
    case EImport::Rtf: {
      const QByteArray bytes = richedit::RtfOfMimeData(pData);
      cursor.beginEditBlock();
      const int nStart = cursor.selectionStart();
      // Pasted or dropped RTF is a piece put in at the selection: its paragraph ends all stay.
      rtf::CRtfReader reader(cursor, &m_pImpl->factories);
      reader.KeepFinalParagraph();
      reader.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
      reader.Finish();
      cursor = reader.Cursor();
      // What the reader put in beside an object (its paragraph end, its text) is text only.
      richedit::SeparateTextFromObjects(pDocument, nStart, cursor.position());
      cursor.endEditBlock();
      break;
    }
    case EImport::Picture: {
      const QImage image = qvariant_cast<QImage>(pData->imageData());
      ComPtr<IOleObject> pPicture = richedit::CreatePictureObject(image);
      if (!pPicture) break;
      REOBJECT record{};
      record.cbStruct = sizeof(REOBJECT);
      record.clsid = richedit::CLSID_PictureObject;
      record.dvaspect = DVASPECT_CONTENT;
      cursor.beginEditBlock();
      cursor.removeSelectedText();
      m_pImpl->PutObject(cursor, pPicture.Get(), nullptr, record);
      cursor.endEditBlock();
      break;
    }
    case EImport::Text: {
      QString szText = pData->text();
      szText.remove(QLatin1Char('\r'));
      if (!szText.isEmpty()) cursor.insertText(szText, richedit::TextFormatOf(cursor.charFormat()));
      break;
    }
    case EImport::None:
      break;
  }
  return pDocument->revision() != nRevision;
}

QMimeData* CRichEditObjects::Export(const QTextCursor& selection) const {
  auto* pData = new QMimeData;
  std::string szRtf;
  rtf::CRtfWriteOptions options;
  options.pFactories = &m_pImpl->factories;
  rtf::WriteRtf(
      selection,
      [&szRtf](std::string_view chunk) {
        szRtf.append(chunk);
        return true;
      },
      options);
  const QByteArray rtfBytes(szRtf.data(), static_cast<qsizetype>(szRtf.size()));
  pData->setData(QString::fromLatin1(richedit::kMimeRtf), rtfBytes);
  pData->setData(QString::fromLatin1(richedit::kMimeRtfApplication), rtfBytes);
  pData->setText(CObjectContainer::PlainTextOf(selection));
  return pData;
}

void CRichEditObjects::ContextMenu(const QPoint& ptScreen) {
  CImpl& impl = *m_pImpl;
  ComPtr<IRichEditOleCallback> pCallback = impl.pCallback;
  if (!pCallback || !impl.pEdit) return;
  const QTextCursor selection = impl.pEdit->textCursor();
  const WORD seltype = SelectionType(selection);
  ComPtr<IOleObject> pObject;
  CObjectContainer::CObjectAt at;
  if (seltype == SEL_OBJECT && impl.SelectedObject(selection, &at)) {
    REOBJECT record{};
    record.cbStruct = sizeof(REOBJECT);
    if (SUCCEEDED(impl.FillRecord(at, &record, REO_GETOBJ_POLEOBJ)))
      pObject = ComPtr<IOleObject>::Adopt(record.poleobj);
  }
  CHARRANGE chrg{selection.selectionStart(), selection.selectionEnd()};
  HMENU hMenu = nullptr;
  const HRESULT hr = pCallback->GetContextMenu(seltype, pObject.Get(), &chrg, &hMenu);
  if (FAILED(hr) || !hMenu) return;
  // A menu someone holds stays theirs; one handed over bare is the control's to end.
  if (CMenu* pHolder = CMenu::FromHandlePermanent(hMenu)) {
    pHolder->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x(), ptScreen.y(),
                            impl.pCtrl);
    return;
  }
  CMenu menu;
  if (!menu.Attach(hMenu)) return;
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x(), ptScreen.y(), impl.pCtrl);
  menu.DestroyMenu();
}
