// Embedded objects inside RTF (\object). The reader and writer know nothing of what an object
// is: the rich edit control registers factories that claim a class name (\objclass), rebuild an
// object from its \objdata bytes and write it back. A class that no factory claims is shown by
// its \result group, which every writer of ours includes.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

class QTextCharFormat;
class QTextCursor;

namespace rtf {

// One \object as the RTF carries it.
struct CRtfObject {
  QString szClass;       // \objclass
  QByteArray data;       // the decoded \objdata bytes
  int nWidthTwips = 0;   // \objw, 0 when absent
  int nHeightTwips = 0;  // \objh
  QImage result;         // writer only: the picture readers without the class show
};

class IRtfObjectFactory {
 public:
  virtual bool ClaimsClass(const QString& szClass) const = 0;
  // Inserts the object at the cursor (the cursor moves past it). False when the data cannot be
  // read; the reader then falls back to the object's \result group.
  virtual bool InsertObject(const CRtfObject& object, QTextCursor& cursor) = 0;
  // True when the character format at an object replacement character is one of this
  // factory's objects; fills class, data, size and result picture.
  virtual bool SaveObject(const QTextCharFormat& format, CRtfObject* pObject) const = 0;

 protected:
  ~IRtfObjectFactory() = default;
};

// The factories one control has registered, in registration order; not owned.
class CRtfObjectFactories {
 public:
  void Register(IRtfObjectFactory* pFactory);
  void Unregister(IRtfObjectFactory* pFactory);
  IRtfObjectFactory* FindByClass(const QString& szClass) const;
  bool SaveObject(const QTextCharFormat& format, CRtfObject* pObject) const;

 private:
  std::vector<IRtfObjectFactory*> m_factories;
};

}  // namespace rtf
