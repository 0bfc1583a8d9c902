// One embedded object in a document: the object character's format carries a shared handle to
// it, so that copies of the character (undo, cut and paste within the document) share one object
// and the object is released when the last format that carries it goes. The handle keeps what
// the insertion record gave: the object, its storage, aspect, flags, user value, class and size.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/richedit/ole/OleObjects.h"

#include <QSharedPointer>
#include <QSize>
#include <QTextFormat>

class QTextCharFormat;
class QTextDocument;

namespace richedit {

// The object type of an embedded object's character and the property that holds its handle.
inline constexpr int kEmbeddedObjectType = QTextFormat::UserObject + 1;
inline constexpr int kEmbeddedObjectProperty = QTextFormat::UserProperty + 0x4F4C;

class CEmbeddedObject {
 public:
  CEmbeddedObject(IOleObject* pObject, IStorage* pStorage, const REOBJECT& record);
  ~CEmbeddedObject();
  CEmbeddedObject(const CEmbeddedObject&) = delete;
  CEmbeddedObject& operator=(const CEmbeddedObject&) = delete;

  IOleObject* Object() const { return m_pObject.Get(); }  // null once let go
  IStorage* Storage() const { return m_pStorage.Get(); }
  IOleClientSite* Site() const { return m_pSite.Get(); }
  // The site the container made for this object (its own, so the object's requests name it).
  void SetSite(IOleClientSite* pSite) { m_pSite = ComPtr<IOleClientSite>(pSite); }
  DWORD Aspect() const { return m_dwAspect; }
  DWORD Flags() const { return m_dwFlags; }
  DWORD User() const { return m_dwUser; }
  const CLSID& ClassId() const { return m_clsid; }
  // The extent in HIMETRIC: the record's, or the object's own when the record gave 0 x 0.
  SIZEL Extent() const;
  // The size the character takes, in pixels at 96 dpi (at least 1 x 1, at most a bounded size).
  QSize PixelSize() const;

  // The container is going away: the object is told it is no longer contained, loses its site
  // and is released. Idempotent.
  void LetGo();

  // Whether the owner has been told of the deletion of the object's character (told once for
  // each time it leaves the text).
  bool bDeleteNotified = false;

 private:
  ComPtr<IOleObject> m_pObject;
  ComPtr<IStorage> m_pStorage;
  ComPtr<IOleClientSite> m_pSite;
  CLSID m_clsid;
  SIZEL m_sizel;
  DWORD m_dwAspect;
  DWORD m_dwFlags;
  DWORD m_dwUser;
};

using EmbeddedObjectPtr = QSharedPointer<CEmbeddedObject>;

// The format of an object character that carries the handle.
QTextCharFormat MakeEmbeddedObjectFormat(const EmbeddedObjectPtr& pObject);
// The handle a character format carries, or null.
EmbeddedObjectPtr EmbeddedObjectOf(const QTextFormat& format);

// Whether a format carries something of an object or a picture: its object type, its handle or
// a picture's properties. Text must never carry them: the handle would keep the object alive and
// the text would be taken for the object.
bool CarriesObject(const QTextFormat& format);
// The format text takes where it comes next to an object or a picture: the format without what
// belongs to the object (the font, colours and the rest stay).
QTextCharFormat TextFormatOf(const QTextCharFormat& format);
// Gives the text of a range that carries something of an object (text read or pasted beside an
// object, a paragraph end after one) the format it should have had; the object characters keep
// theirs. Part of the caller's edit block, if one is open.
void SeparateTextFromObjects(QTextDocument* pDocument, int nFrom, int nTo);

// HIMETRIC (0.01 mm) to pixels at 96 dpi and back, rounded, saturating at the ends of an int.
int HimetricToPixels(LONG nHimetric);
LONG PixelsToHimetric(int nPixels);

// The largest an object is shown (and its result picture drawn), in pixels per side.
inline constexpr int kMaxObjectPixels = 4096;

// A size of at least 1 x 1 no side of which exceeds nMax: one too large is scaled down by one
// factor, so that it keeps its shape.
QSize BoundedSize(QSize size, int nMax = kMaxObjectPixels);

}  // namespace richedit

Q_DECLARE_METATYPE(richedit::EmbeddedObjectPtr)
