#include "platform/ui/dialogs/MenuDocument.h"

#include "platform/ui/kernel/Messages.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace {

class CMenuDocumentReader {
 public:
  CMenuDocumentReader(const BYTE* pData, UINT nSize)
      : m_xml(QByteArray::fromRawData(reinterpret_cast<const char*>(pData),
                                      static_cast<qsizetype>(nSize))) {}

  bool Read(std::vector<CMenuEntry>* pEntries) {
    if (!NextElement() || m_xml.name() != QLatin1String("menu"))
      return Fail("the document must begin with <menu>");
    if (!m_xml.attributes().isEmpty()) return Fail("<menu> takes no attributes");
    if (!ReadChildren(pEntries, 0)) return false;
    // Nothing but comments and white space may follow the closing </menu>.
    while (!m_xml.atEnd()) {
      m_xml.readNext();
      if (m_xml.isStartElement()) return Fail("more than one <menu>");
      if (m_xml.isCharacters() && !m_xml.isWhitespace()) return Fail("text after </menu>");
    }
    if (m_xml.hasError()) return Fail(m_xml.errorString().toStdString());
    return true;
  }

  const std::string& Error() const { return m_error; }

 private:
  // Moves to the next start element; false at the end or on an error.
  bool NextElement() {
    while (!m_xml.atEnd()) {
      m_xml.readNext();
      if (m_xml.isStartElement()) return true;
      if (m_xml.isDTD()) return false;
      if (m_xml.isCharacters() && !m_xml.isWhitespace()) return false;
    }
    return false;
  }

  // Reads the entries of the element just opened, up to its end.
  bool ReadChildren(std::vector<CMenuEntry>* pEntries, int nDepth) {
    while (!m_xml.atEnd()) {
      m_xml.readNext();
      if (m_xml.isEndElement()) return true;
      if (m_xml.isCharacters()) {
        if (!m_xml.isWhitespace()) return Fail("text between entries");
        continue;
      }
      if (m_xml.isDTD() || m_xml.isEntityReference()) return Fail("no DTD or entities allowed");
      if (!m_xml.isStartElement()) continue;  // comments, processing instructions
      if (++m_nEntries > kMaxMenuEntries) return Fail("too many entries");
      CMenuEntry entry;
      if (!ReadEntry(&entry, nDepth)) return false;
      pEntries->push_back(std::move(entry));
    }
    return Fail(m_xml.hasError() ? m_xml.errorString().toStdString() : "the document ends early");
  }

  bool ReadEntry(CMenuEntry* pEntry, int nDepth) {
    const QStringView name = m_xml.name();
    if (name == QLatin1String("separator")) {
      pEntry->eKind = CMenuEntry::EKind::Separator;
      if (!m_xml.attributes().isEmpty()) return Fail("<separator> takes no attributes");
      return ReadEmpty();
    }
    const bool bPopup = name == QLatin1String("popup");
    if (!bPopup && name != QLatin1String("item"))
      return Fail("unknown element <" + name.toString().toStdString() + ">");
    pEntry->eKind = bPopup ? CMenuEntry::EKind::Popup : CMenuEntry::EKind::Item;
    bool bHasID = false;
    for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
      const QStringView key = attribute.name();
      const QStringView value = attribute.value();
      if (key == QLatin1String("text")) {
        pEntry->strText = value.toString().toStdString();
        if (pEntry->strText.size() > static_cast<size_t>(kMaxMenuTextBytes))
          return Fail("text longer than " + std::to_string(kMaxMenuTextBytes) + " bytes");
      } else if (key == QLatin1String("id") && !bPopup) {
        bool bOk = false;
        const uint nID = value.toUInt(&bOk, 10);
        if (!bOk || nID == 0 || nID > 0xFFFF) return Fail("id must be a number from 1 to 65535");
        pEntry->nID = nID;
        bHasID = true;
      } else if (key == QLatin1String("grayed") || key == QLatin1String("disabled") ||
                 key == QLatin1String("checked")) {
        bool bOn = false;
        if (!ReadBoolean(value, &bOn)) return Fail("flags are \"true\" or \"false\"");
        const UINT nFlag = key == QLatin1String("grayed")     ? MF_GRAYED
                           : key == QLatin1String("disabled") ? MF_DISABLED
                                                              : MF_CHECKED;
        if (bOn) pEntry->nFlags |= nFlag;
      } else {
        return Fail("unknown attribute " + key.toString().toStdString());
      }
    }
    if (!bPopup) {
      if (!bHasID) return Fail("an <item> needs an id");
      return ReadEmpty();
    }
    if (nDepth + 1 > kMaxMenuDepth) return Fail("pop-ups nested too deep");
    return ReadChildren(&pEntry->children, nDepth + 1);
  }

  // An element without content: its end must come next.
  bool ReadEmpty() {
    while (!m_xml.atEnd()) {
      m_xml.readNext();
      if (m_xml.isEndElement()) return true;
      if (m_xml.isStartElement() || (m_xml.isCharacters() && !m_xml.isWhitespace()))
        return Fail("items and separators have no content");
    }
    return Fail(m_xml.hasError() ? m_xml.errorString().toStdString() : "the document ends early");
  }

  static bool ReadBoolean(QStringView value, bool* pOn) {
    if (value == QLatin1String("true"))
      *pOn = true;
    else if (value == QLatin1String("false"))
      *pOn = false;
    else
      return false;
    return true;
  }

  bool Fail(const std::string& what) {
    if (m_error.empty())
      m_error = "menu document, line " + std::to_string(m_xml.lineNumber()) + ": " + what;
    return false;
  }

  QXmlStreamReader m_xml;
  int m_nEntries = 0;
  std::string m_error;
};

}  // namespace

bool ParseMenuDocument(const BYTE* pData, UINT nSize, std::vector<CMenuEntry>* pEntries,
                       std::string* pError) {
  pEntries->clear();
  std::string error;
  if (pData == nullptr || nSize == 0) {
    error = "menu document: empty";
  } else if (nSize > kMaxMenuDocumentBytes) {
    error = "menu document: larger than " + std::to_string(kMaxMenuDocumentBytes) + " bytes";
  } else {
    CMenuDocumentReader reader(pData, nSize);
    if (reader.Read(pEntries)) return true;
    error = reader.Error();
    pEntries->clear();
  }
  if (pError) *pError = error;
  return false;
}
