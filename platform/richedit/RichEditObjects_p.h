// The inside of CRichEditObjects, shared by the files it is split into: the core (objects in
// the text and their life), the control's object interface and sites, the RTF factory and the
// data transfer.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/richedit/RichEditObjects.h"
#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/richedit/rtf/RtfObjectFactory.h"

#include <QMetaObject>
#include <QPointer>
#include <QSharedPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextImageFormat>

#include <memory>
#include <unordered_set>
#include <vector>

namespace richedit {
class CEmbeddedObjectRenderer;
struct CObjectContainer;

// What a site or the container's interface holds of the control: cleared when the control lets
// its objects go, so that a reference kept past that answers instead of reaching a dead control.
struct CContainerLink {
  CObjectContainer* pImpl = nullptr;
};
using ContainerLinkPtr = QSharedPointer<CContainerLink>;

// A site for one object (pObject set) or the control's site for objects to come.
ComPtr<IOleClientSite> CreateObjectSite(const ContainerLinkPtr& pLink,
                                        const QWeakPointer<CEmbeddedObject>& pObject);
// The control's IRichEditOle (one reference, the caller's).
ComPtr<IRichEditOle> CreateRichEditOle(const ContainerLinkPtr& pLink);

// The RTF factory of a control: objects of classes the registry knows by ProgID.
class CRichEditRtfFactory final : public rtf::IRtfObjectFactory {
 public:
  explicit CRichEditRtfFactory(CObjectContainer* pImpl) : m_pImpl(pImpl) {}
  bool ClaimsClass(const QString& szClass) const override;
  bool InsertObject(const rtf::CRtfObject& object, QTextCursor& cursor) override;
  bool SaveObject(const QTextCharFormat& format, rtf::CRtfObject* pObject) const override;

 private:
  CObjectContainer* m_pImpl;
};

// The largest result picture written for an object, per side in pixels.
inline constexpr int kMaxResultPixels = 1024;

// What CRichEditObjects holds and does for one control.
struct CObjectContainer {
  explicit CObjectContainer(CRichEditCtrl* pCtrl);
  ~CObjectContainer();
  CObjectContainer(const CObjectContainer&) = delete;
  CObjectContainer& operator=(const CObjectContainer&) = delete;

  QTextDocument* Document() const { return pEdit ? pEdit->document() : nullptr; }
  HWND Window() const;

  // One object character of the text: an embedded object or a picture.
  struct CObjectAt {
    int nPosition = 0;
    EmbeddedObjectPtr pObject;  // null for a picture
    QTextImageFormat picture;   // a picture's format
  };
  std::vector<CObjectAt> Objects() const;  // in text order
  // The first object inside the selection, if any.
  bool SelectedObject(const QTextCursor& selection, CObjectAt* pAt) const;
  // The position of an object's character, -1 when it is not in the text.
  int PositionOf(const CEmbeddedObject* pObject) const;

  // IRichEditOle::InsertObject.
  HRESULT InsertObject(const REOBJECT& record);
  // Puts an object's character (or, for a picture object, a picture) at the cursor, which moves
  // past it; the object gets its own site and is told it is contained.
  bool PutObject(QTextCursor& cursor, IOleObject* pObject, IStorage* pStorage,
                 const REOBJECT& record);
  // Fills an object record for GetObject.
  HRESULT FillRecord(const CObjectAt& at, REOBJECT* pRecord, DWORD dwFlags);

  // Site requests.
  void Relayout(int nPosition);
  void ShowPosition(int nPosition);
  // After text went: the owner hears once of each object whose character is gone.
  void NotifyDeletedObjects();
  // After text came in: its pictures are noted, and objects whose owner was told of their
  // deletion and that are back in the text are told again when they go again.
  void OnTextAdded(int nPosition, int nAdded);
  void RearmReturnedObjects();
  // Lets go of each object whose character is gone (see CRichEditObjects), and of the images of
  // pictures gone (bPictures: this walks the text).
  void ReleaseDeletedObjects(bool bPictures = true);
  // The objects put in and still held whose characters are no longer in the text (and, in
  // *pPresent, those whose characters are).
  std::vector<EmbeddedObjectPtr> GoneObjects(std::vector<EmbeddedObjectPtr>* pPresent = nullptr);

  // The plain text of a selection: paragraph ends as "\n", objects left out.
  static QString PlainTextOf(const QTextCursor& selection);

  CRichEditCtrl* pCtrl;
  QPointer<QTextEdit> pEdit;
  QPointer<QTextDocument> pWatched;
  QMetaObject::Connection watch;       // deletions in the document
  QMetaObject::Connection widgetGone;  // the widget's end
  ComPtr<IRichEditOleCallback> pCallback;
  rtf::CRtfObjectFactories factories;
  CRichEditRtfFactory rtfFactory{this};
  ContainerLinkPtr pLink;
  ComPtr<IRichEditOle> pRichEditOle;
  std::unique_ptr<CEmbeddedObjectRenderer> pRenderer;
  // An object put in and where its character was last seen: a cursor before it, which the
  // document moves along with the text, so that whether the object is still there is found
  // without walking the text.
  struct CHeldObject {
    QWeakPointer<CEmbeddedObject> pObject;
    QTextCursor at;
  };
  // Whether the object's character is still in the text (the cursor is brought back to it).
  static bool InText(CHeldObject& held, const CEmbeddedObject* pObject);
  std::vector<CHeldObject> objects;      // every object put in and still held
  std::unordered_set<QString> pictures;  // the image names of pictures that came into the text
  qint64 nNextImage = 0;
  bool bNotifying = false;
};

}  // namespace richedit

// The control's objects live in a container of the objects' own namespace, which the sites and
// the factory can name.
struct CRichEditObjects::CImpl : richedit::CObjectContainer {
  using CObjectContainer::CObjectContainer;
};
