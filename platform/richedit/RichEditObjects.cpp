// The core of a control's embedded objects: which characters are objects, putting objects in,
// what a selection holds, and the life of the whole (attach to a widget, let every object go
// when the control goes).
#include "platform/richedit/RichEditObjects.h"

#include "platform/richedit/RichEditCtrl.h"
#include "platform/richedit/RichEditObjects_p.h"
#include "platform/richedit/RichEditState_p.h"
#include "platform/richedit/ole/EmbeddedObjectRenderer_p.h"
#include "platform/richedit/ole/PictureObject.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <unordered_set>

using richedit::CObjectContainer;
using richedit::EmbeddedObjectPtr;

namespace {

bool IsObjectFormat(const QTextFormat& format) {
  return format.objectType() == richedit::kEmbeddedObjectType || format.isImageFormat();
}

// Every object character of a range, in text order. Only the object replacement characters of
// an object's format are objects: text beside them may share the format (a document made
// elsewhere, or one from before text was kept apart from objects) and is still text.
template <class Visit>
void ForEachObject(QTextDocument* pDocument, int nStart, int nEnd, Visit visit) {
  if (!pDocument) return;
  for (QTextBlock block = pDocument->findBlock(nStart); block.isValid() && block.position() < nEnd;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (!IsObjectFormat(format)) continue;
      const int nFirst = fragment.position();
      const int nFrom = std::max(nStart, nFirst);
      const int nTo = std::min(nEnd, nFirst + fragment.length());
      if (nFrom >= nTo) continue;
      const QString szText = fragment.text();
      for (int nAt = nFrom; nAt < nTo; ++nAt)
        if (szText.at(nAt - nFirst) == QChar::ObjectReplacementCharacter) visit(nAt, format);
    }
  }
}

CObjectContainer::CObjectAt ObjectAt(int nAt, const QTextCharFormat& format) {
  CObjectContainer::CObjectAt at;
  at.nPosition = nAt;
  if (format.isImageFormat())
    at.picture = format.toImageFormat();
  else
    at.pObject = richedit::EmbeddedObjectOf(format);
  return at;
}

}  // namespace

CObjectContainer::CObjectContainer(CRichEditCtrl* pCtrl)
    : pCtrl(pCtrl), pLink(richedit::ContainerLinkPtr::create()) {
  pLink->pImpl = this;
  // Pictures shown as icons travel inside RTF as objects of their own class.
  richedit::RegisterPictureObjectClass();
  factories.Register(&rtfFactory);
  pRichEditOle = richedit::CreateRichEditOle(pLink);
}

CObjectContainer::~CObjectContainer() {
  pLink->pImpl = nullptr;
}

HWND CObjectContainer::Window() const {
  if (pCtrl && pCtrl->GetSafeHwnd()) return pCtrl->GetSafeHwnd();
  return pEdit.data();
}

QString CObjectContainer::PlainTextOf(const QTextCursor& selection) {
  QString szText = selection.selectedText();
  szText.remove(QChar::ObjectReplacementCharacter);
  szText.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  szText.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return szText;
}

std::vector<CObjectContainer::CObjectAt> CObjectContainer::Objects() const {
  std::vector<CObjectAt> result;
  QTextDocument* pDocument = Document();
  if (!pDocument) return result;
  ForEachObject(
      pDocument, 0, pDocument->characterCount(),
      [&](int nAt, const QTextCharFormat& format) { result.push_back(ObjectAt(nAt, format)); });
  return result;
}

bool CObjectContainer::SelectedObject(const QTextCursor& selection, CObjectAt* pAt) const {
  if (!selection.hasSelection()) return false;
  bool bFound = false;
  ForEachObject(selection.document(), selection.selectionStart(), selection.selectionEnd(),
                [&](int nAt, const QTextCharFormat& format) {
                  if (bFound) return;
                  bFound = true;
                  *pAt = ObjectAt(nAt, format);
                });
  return bFound;
}

int CObjectContainer::PositionOf(const richedit::CEmbeddedObject* pObject) const {
  for (const CObjectAt& at : Objects())
    if (at.pObject.data() == pObject) return at.nPosition;
  return -1;
}

bool CObjectContainer::PutObject(QTextCursor& cursor, IOleObject* pObject, IStorage* pStorage,
                                 const REOBJECT& record) {
  QTextDocument* pDocument = cursor.document();
  if (!pDocument || !pObject) return false;

  // A picture object shown as its content (in any aspect but the icon) becomes a plain picture
  // character, so RTF carries it as a picture; shown as an icon it stays an object character,
  // drawn by the object in that aspect.
  ComPtr<richedit::IPictureData> pPicture;
  if (record.dvaspect != DVASPECT_ICON)
    pPicture = ComPtr<richedit::IPictureData>::Query(pObject, richedit::IID_IPictureData);
  if (pPicture) {
    QImage image;
    QSize shown;
    if (FAILED(pPicture->GetPicture(&image, &shown)) || image.isNull()) return false;
    if (record.sizel.cx > 0 && record.sizel.cy > 0)
      shown = QSize(richedit::HimetricToPixels(record.sizel.cx),
                    richedit::HimetricToPixels(record.sizel.cy));
    QUrl url;
    do {
      url = QUrl(QStringLiteral("objimage:%1").arg(++nNextImage));
    } while (pDocument->resource(QTextDocument::ImageResource, url).isValid());
    pDocument->addResource(QTextDocument::ImageResource, url, image);
    QTextImageFormat format;
    format.setName(url.toString());
    shown = richedit::BoundedSize(shown);
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    cursor.insertImage(format);
    cursor.setCharFormat(richedit::TextFormatOf(cursor.charFormat()));  // what follows is text
    return true;
  }

  auto pHandle = EmbeddedObjectPtr::create(pObject, pStorage, record);
  ComPtr<IOleClientSite> pSite = richedit::CreateObjectSite(pLink, pHandle.toWeakRef());
  pHandle->SetSite(pSite.Get());
  pObject->SetClientSite(pSite.Get());
  pObject->SetContainedObject(TRUE);
  std::erase_if(objects, [](const CHeldObject& held) { return !held.pObject; });
  const QTextCharFormat before = richedit::TextFormatOf(cursor.charFormat());
  cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                    richedit::MakeEmbeddedObjectFormat(pHandle));
  cursor.setCharFormat(before);  // what follows is text, in the text's format
  QTextCursor at(pDocument);
  at.setPosition(cursor.position() - 1);
  objects.push_back({pHandle.toWeakRef(), at});
  return true;
}

HRESULT CObjectContainer::InsertObject(const REOBJECT& record) {
  QTextDocument* pDocument = Document();
  if (!pDocument) return E_UNEXPECTED;
  if (record.cbStruct != sizeof(REOBJECT) || !record.poleobj) return E_INVALIDARG;
  const int nLength = pDocument->characterCount() - 1;
  if (record.cp != REO_CP_SELECTION && (record.cp < 0 || record.cp > nLength)) return E_INVALIDARG;

  QTextCursor caret = pEdit->textCursor();
  const bool bAtSelection = record.cp == REO_CP_SELECTION;
  const int nAt = bAtSelection ? caret.selectionStart() : static_cast<int>(record.cp);
  if (pCallback) {
    CLSID clsid = record.clsid;
    if (FAILED(pCallback->QueryInsertObject(&clsid, record.pstg, nAt))) return E_FAIL;
  }
  // The callback may have changed the text; the position must still be inside it.
  if (nAt > Document()->characterCount() - 1) return E_FAIL;

  // The view stays where it was (a caller that wants the caret in view scrolls itself), except
  // that a view showing the end keeps showing it where the owner lets the view follow the text.
  richedit::SyncLayout(pEdit);
  QScrollBar* pBar = pEdit->verticalScrollBar();
  const int nValue = pBar->value();
  const bool bFollowEnd =
      nValue >= pBar->maximum() && (!pCtrl || (pCtrl->State()->dwOptions & ECO_AUTOVSCROLL));
  if (bAtSelection) {
    caret = pEdit->textCursor();
    caret.beginEditBlock();
    const bool bPut = PutObject(caret, record.poleobj, record.pstg, record);
    caret.endEditBlock();
    if (!bPut) return E_FAIL;
    pEdit->setTextCursor(caret);  // after the object that replaced the selection
  } else {
    const int nAnchor = caret.anchor();
    const int nPosition = caret.position();
    QTextCursor cursor(pDocument);
    cursor.setPosition(nAt);
    if (!PutObject(cursor, record.poleobj, record.pstg, record)) return E_FAIL;
    // The caret keeps its place in the text: after the object only when it was after its place.
    auto shifted = [nAt](int n) { return n > nAt ? n + 1 : n; };
    caret.setPosition(shifted(nAnchor));
    caret.setPosition(shifted(nPosition), QTextCursor::KeepAnchor);
    pEdit->setTextCursor(caret);
  }
  richedit::SyncLayout(pEdit);
  pBar->setValue(bFollowEnd ? pBar->maximum() : nValue);
  return S_OK;
}

HRESULT CObjectContainer::FillRecord(const CObjectAt& at, REOBJECT* pRecord, DWORD dwFlags) {
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  record.cp = at.nPosition;
  if (at.pObject) {
    record.clsid = at.pObject->ClassId();
    record.sizel = at.pObject->Extent();
    record.dvaspect = at.pObject->Aspect();
    record.dwFlags = at.pObject->Flags();
    record.dwUser = at.pObject->User();
    if ((dwFlags & REO_GETOBJ_POLEOBJ) && at.pObject->Object()) {
      record.poleobj = at.pObject->Object();
      record.poleobj->AddRef();
    }
    if ((dwFlags & REO_GETOBJ_PSTG) && at.pObject->Storage()) {
      record.pstg = at.pObject->Storage();
      record.pstg->AddRef();
    }
    if ((dwFlags & REO_GETOBJ_POLESITE) && at.pObject->Site()) {
      record.polesite = at.pObject->Site();
      record.polesite->AddRef();
    }
  } else {
    // A picture: an object for it is made on demand, showing it at its size in the text.
    const QSize shown(static_cast<int>(at.picture.width()), static_cast<int>(at.picture.height()));
    record.clsid = richedit::CLSID_PictureObject;
    record.dvaspect = DVASPECT_CONTENT;
    record.dwFlags = REO_RESIZABLE | REO_BELOWBASELINE;  // as every object the control inserts
    record.sizel = SIZEL{richedit::PixelsToHimetric(shown.width()),
                         richedit::PixelsToHimetric(shown.height())};
    if (dwFlags & REO_GETOBJ_POLEOBJ) {
      const QVariant resource =
          Document()->resource(QTextDocument::ImageResource, QUrl(at.picture.name()));
      QImage image = resource.value<QImage>();
      if (image.isNull() && resource.typeId() == QMetaType::QByteArray)
        image.loadFromData(resource.toByteArray());
      if (image.isNull())
        image = QImage(std::max(1, shown.width()), std::max(1, shown.height()),
                       QImage::Format_ARGB32_Premultiplied);
      record.poleobj = richedit::CreatePictureObject(image, shown).Detach();
      if (!record.poleobj) return E_OUTOFMEMORY;
    }
    if (dwFlags & REO_GETOBJ_POLESITE)
      record.polesite = richedit::CreateObjectSite(pLink, {}).Detach();
  }
  *pRecord = record;
  return S_OK;
}

void CObjectContainer::Relayout(int nPosition) {
  QTextDocument* pDocument = Document();
  if (!pDocument) return;
  if (nPosition >= 0) {
    pDocument->markContentsDirty(nPosition, 1);
  } else {
    for (const CObjectAt& at : Objects())
      if (at.pObject) pDocument->markContentsDirty(at.nPosition, 1);
  }
  // The control's line numbers follow the new layout.
  if (pCtrl) richedit::MarkLinesStale(pCtrl->State(), std::max(0, nPosition));
  if (pEdit) pEdit->viewport()->update();
}

void CObjectContainer::ShowPosition(int nPosition) {
  if (!pEdit || !Document()) return;
  if (nPosition < 0) {
    pEdit->ensureCursorVisible();
    return;
  }
  QTextCursor at(Document());
  at.setPosition(nPosition);
  const QRect caret = pEdit->cursorRect(at);
  QScrollBar* pBar = pEdit->verticalScrollBar();
  const int nViewport = pEdit->viewport()->height();
  if (caret.top() < 0)
    pBar->setValue(pBar->value() + caret.top());
  else if (caret.bottom() >= nViewport)
    pBar->setValue(pBar->value() + caret.bottom() - nViewport + 1);
}

void CObjectContainer::NotifyDeletedObjects() {
  // What the owner deletes while it is being told is its own doing, not reported back to it.
  if (objects.empty() || !pCallback || bNotifying) return;
  bNotifying = true;
  // Collected first: the callback may change the text (and so the list) while it is told.
  std::vector<EmbeddedObjectPtr> gone = GoneObjects();
  std::erase_if(gone, [](const EmbeddedObjectPtr& pObject) { return pObject->bDeleteNotified; });
  for (const EmbeddedObjectPtr& pObject : gone) pObject->bDeleteNotified = true;
  ComPtr<IRichEditOleCallback> pKeep = pCallback;
  for (const EmbeddedObjectPtr& pObject : gone) pKeep->DeleteObject(pObject->Object());
  bNotifying = false;
}

bool CObjectContainer::InText(CHeldObject& held, const richedit::CEmbeddedObject* pObject) {
  QTextDocument* pDocument = held.at.document();
  if (!pDocument || held.at.isNull()) return false;
  // Text put in just before the character moves the cursor along; the character put back where
  // it was (an undo) leaves the cursor just after it.
  const int nAt = held.at.position();
  for (int nPosition : {nAt, nAt - 1}) {
    if (nPosition < 0 || nPosition >= pDocument->characterCount() - 1 ||
        pDocument->characterAt(nPosition) != QChar::ObjectReplacementCharacter)
      continue;
    QTextCursor after(pDocument);
    after.setPosition(nPosition + 1);
    if (richedit::EmbeddedObjectOf(after.charFormat()).data() != pObject) continue;
    held.at.setPosition(nPosition);
    return true;
  }
  return false;
}

std::vector<EmbeddedObjectPtr> CObjectContainer::GoneObjects(
    std::vector<EmbeddedObjectPtr>* pPresent) {
  std::vector<EmbeddedObjectPtr> gone;
  for (CHeldObject& held : objects) {
    EmbeddedObjectPtr pObject = held.pObject.toStrongRef();
    if (!pObject || !pObject->Object()) continue;
    if (!InText(held, pObject.data()))
      gone.push_back(pObject);
    else if (pPresent)
      pPresent->push_back(pObject);
  }
  return gone;
}

void CObjectContainer::OnTextAdded(int nPosition, int nAdded) {
  // The pictures that came in, so that their images can go with them.
  ForEachObject(Document(), nPosition, nPosition + nAdded, [&](int, const QTextCharFormat& format) {
    if (format.isImageFormat()) pictures.insert(format.toImageFormat().name());
  });
  // An object back in the text (an undo, a redo) is told again when it is deleted again.
  RearmReturnedObjects();
}

void CObjectContainer::RearmReturnedObjects() {
  const bool bAnyTold = std::any_of(objects.begin(), objects.end(), [](const CHeldObject& held) {
    const EmbeddedObjectPtr pObject = held.pObject.toStrongRef();
    return pObject && pObject->bDeleteNotified;
  });
  if (!bAnyTold) return;  // the common case
  std::vector<EmbeddedObjectPtr> present;
  GoneObjects(&present);
  for (const EmbeddedObjectPtr& pObject : present) pObject->bDeleteNotified = false;
}

void CObjectContainer::ReleaseDeletedObjects(bool bPictures) {
  // The document's formats keep the handles for the document's life; the objects in them go.
  if (!objects.empty()) {
    for (const EmbeddedObjectPtr& pObject : GoneObjects()) pObject->LetGo();
    std::erase_if(objects, [](const CHeldObject& held) {
      const EmbeddedObjectPtr pObject = held.pObject.toStrongRef();
      return !pObject || !pObject->Object();
    });
  }
  // So do the images of pictures no longer in the text: the document would keep them for its
  // life (an empty resource frees the image and leaves a few bytes).
  QTextDocument* pDocument = Document();
  if (!bPictures || !pDocument || pictures.empty()) return;
  std::unordered_set<QString> shown;
  for (const CObjectAt& at : Objects())
    if (!at.pObject) shown.insert(at.picture.name());
  for (auto it = pictures.begin(); it != pictures.end();) {
    if (shown.count(*it)) {
      ++it;
      continue;
    }
    pDocument->addResource(QTextDocument::ImageResource, QUrl(*it), QVariant());
    it = pictures.erase(it);
  }
}

// ---- CRichEditObjects ------------------------------------------------------------------------

CRichEditObjects::CRichEditObjects(CRichEditCtrl* pCtrl)
    : m_pImpl(std::make_unique<CImpl>(pCtrl)) {}

CRichEditObjects::~CRichEditObjects() {
  Detach();
}

void CRichEditObjects::Attach(QTextEdit* pEdit) {
  CImpl& impl = *m_pImpl;
  QObject::disconnect(impl.watch);
  QObject::disconnect(impl.widgetGone);
  impl.pEdit = pEdit;
  impl.pWatched = pEdit ? pEdit->document() : nullptr;
  if (!pEdit) return;
  impl.pRenderer = std::make_unique<richedit::CEmbeddedObjectRenderer>(pEdit);
  pEdit->document()->documentLayout()->registerHandler(richedit::kEmbeddedObjectType,
                                                       impl.pRenderer.get());
  CImpl* pImpl = m_pImpl.get();
  impl.watch = QObject::connect(pEdit->document(), &QTextDocument::contentsChange, pEdit,
                                [pImpl](int nPosition, int nRemoved, int nAdded) {
                                  if (nAdded > 0) pImpl->OnTextAdded(nPosition, nAdded);
                                  if (nRemoved <= 0) return;
                                  pImpl->NotifyDeletedObjects();
                                  // Without undo, what went cannot come back. Pictures are
                                  // looked for (a walk of the text) only when characters went,
                                  // not for a change of formats.
                                  QTextDocument* pDocument = pImpl->Document();
                                  if (pDocument && !pDocument->isUndoRedoEnabled())
                                    pImpl->ReleaseDeletedObjects(nRemoved > nAdded);
                                });
  // The window's end is the control's end, even while the control's object lives on.
  impl.widgetGone = QObject::connect(pEdit, &QObject::destroyed, [this]() { Detach(); });
}

void CRichEditObjects::Detach() {
  CImpl& impl = *m_pImpl;
  QObject::disconnect(impl.watch);
  QObject::disconnect(impl.widgetGone);
  // Every object goes: told it is no longer contained, without its site, released; the
  // characters that still carry its handle draw an empty frame from now on.
  std::vector<CObjectContainer::CHeldObject> objects = std::move(impl.objects);
  impl.objects.clear();
  for (const CObjectContainer::CHeldObject& held : objects)
    if (EmbeddedObjectPtr pObject = held.pObject.toStrongRef()) pObject->LetGo();
  impl.pCallback.Reset();
}

IRichEditOle* CRichEditObjects::GetIRichEditOle() {
  return ComPtr<IRichEditOle>(m_pImpl->pRichEditOle).Detach();
}

BOOL CRichEditObjects::SetCallback(IRichEditOleCallback* pCallback) {
  m_pImpl->pCallback = ComPtr<IRichEditOleCallback>(pCallback);
  return TRUE;
}

IRichEditOleCallback* CRichEditObjects::Callback() const {
  return m_pImpl->pCallback.Get();
}

const rtf::CRtfObjectFactories* CRichEditObjects::Factories() const {
  return &m_pImpl->factories;
}

void CRichEditObjects::ReleaseDeletedObjects() {
  m_pImpl->ReleaseDeletedObjects();
}

bool CRichEditObjects::IsObjectAt(long nPosition) const {
  QTextDocument* pDocument = m_pImpl->Document();
  if (!pDocument || nPosition < 0 || nPosition >= pDocument->characterCount() - 1) return false;
  bool bObject = false;
  ForEachObject(pDocument, static_cast<int>(nPosition), static_cast<int>(nPosition) + 1,
                [&](int, const QTextCharFormat&) { bObject = true; });
  return bObject;
}

WORD CRichEditObjects::SelectionType(const QTextCursor& selection) const {
  if (!selection.hasSelection()) return SEL_EMPTY;
  const int nStart = selection.selectionStart();
  const int nEnd = selection.selectionEnd();
  int nObjects = 0;
  ForEachObject(selection.document(), nStart, nEnd,
                [&](int, const QTextCharFormat&) { ++nObjects; });
  const int nChars = nEnd - nStart - nObjects;  // paragraph ends count as characters
  WORD type = SEL_EMPTY;
  if (nChars > 0) type |= SEL_TEXT;
  if (nChars > 1) type |= SEL_MULTICHAR;
  if (nObjects > 0) type |= SEL_OBJECT;
  if (nObjects > 1) type |= SEL_MULTIOBJECT;
  return type;
}
