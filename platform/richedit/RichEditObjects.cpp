// The core of a control's embedded objects: which characters are objects, what a selection
// holds, and the life of the whole (attach to a widget, detach when the control goes).
#include "platform/richedit/RichEditObjects.h"

#include "platform/richedit/RichEditObjectsImpl.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/richedit/rtf/RtfWriter.h"

#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

// The character format of the character at a position (not the one before it).
QTextCharFormat FormatAt(QTextDocument* pDocument, int nPosition) {
  QTextCursor cursor(pDocument);
  cursor.setPosition(nPosition);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  return cursor.charFormat();
}

bool IsObjectFormat(const QTextFormat& format) {
  return format.objectType() != QTextFormat::NoObject;
}

}  // namespace

QString CRichEditObjects::CImpl::PlainTextOf(const QTextCursor& selection) {
  QString szText = selection.selectedText();
  szText.remove(QChar::ObjectReplacementCharacter);
  szText.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  szText.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return szText;
}

CRichEditObjects::CRichEditObjects(CRichEditCtrl* pCtrl)
    : m_pImpl(std::make_unique<CImpl>(pCtrl)) {}

CRichEditObjects::~CRichEditObjects() {
  Detach();
}

void CRichEditObjects::Attach(QTextEdit* pEdit) {
  m_pImpl->pEdit = pEdit;
}

void CRichEditObjects::Detach() {
  m_pImpl->pCallback.Reset();
  m_pImpl->pEdit = nullptr;
}

IRichEditOle* CRichEditObjects::GetIRichEditOle() {
  return nullptr;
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

bool CRichEditObjects::IsObjectAt(long nPosition) const {
  QTextDocument* pDocument = m_pImpl->Document();
  if (!pDocument || nPosition < 0 || nPosition >= pDocument->characterCount() - 1) return false;
  const int nAt = static_cast<int>(nPosition);
  if (pDocument->characterAt(nAt) != QChar::ObjectReplacementCharacter) return false;
  return IsObjectFormat(FormatAt(pDocument, nAt));
}

WORD CRichEditObjects::SelectionType(const QTextCursor& selection) const {
  if (!selection.hasSelection()) return SEL_EMPTY;
  int nObjects = 0;
  int nChars = 0;
  const int nStart = selection.selectionStart();
  const int nEnd = selection.selectionEnd();
  QTextBlock block = selection.document()->findBlock(nStart);
  for (; block.isValid() && block.position() < nEnd; block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int nFrom = std::max(nStart, fragment.position());
      const int nTo = std::min(nEnd, fragment.position() + fragment.length());
      if (nFrom >= nTo) continue;
      if (IsObjectFormat(fragment.charFormat()))
        nObjects += nTo - nFrom;  // each character of an object fragment is one object
      else
        nChars += nTo - nFrom;
    }
    // The paragraph end is a character of the selection too.
    const int nBlockEnd = block.position() + block.length() - 1;
    if (nBlockEnd >= nStart && nBlockEnd < nEnd) ++nChars;
  }
  WORD type = SEL_EMPTY;
  if (nChars > 0) type |= SEL_TEXT;
  if (nChars > 1) type |= SEL_MULTICHAR;
  if (nObjects > 0) type |= SEL_OBJECT;
  if (nObjects > 1) type |= SEL_MULTIOBJECT;
  return type;
}

bool CRichEditObjects::CanImport(const QMimeData* pData, DWORD /*reco*/) const {
  if (!pData) return false;
  return pData->hasFormat(QStringLiteral("text/rtf")) ||
         pData->hasFormat(QStringLiteral("application/rtf")) || pData->hasImage() ||
         pData->hasText();
}

bool CRichEditObjects::Import(const QMimeData* pData, DWORD /*reco*/, QTextCursor& cursor) {
  if (!pData) return false;
  for (const char* szMime : {"text/rtf", "application/rtf"}) {
    const QString mime = QString::fromLatin1(szMime);
    if (!pData->hasFormat(mime)) continue;
    const QByteArray bytes = pData->data(mime);
    const int nBefore = cursor.document()->characterCount();
    rtf::ReadRtf(cursor,
                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 &m_pImpl->factories);
    return cursor.document()->characterCount() != nBefore;
  }
  if (pData->hasText() && !pData->text().isEmpty()) {
    cursor.insertText(pData->text());
    return true;
  }
  return false;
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
  pData->setData(QStringLiteral("text/rtf"), rtfBytes);
  pData->setData(QStringLiteral("application/rtf"), rtfBytes);
  pData->setText(CImpl::PlainTextOf(selection));
  return pData;
}

void CRichEditObjects::ContextMenu(const QPoint& /*ptScreen*/) {}
