// The control's character and paragraph formats: read uniform over the selection, applied to
// the attributes the record's mask names.
#include "platform/richedit/RichEditCtrl.h"

#include "platform/richedit/CharFormatMapping_p.h"
#include "platform/richedit/RichEditState_p.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// Membership in any list counts, whatever its style: a decimal list passes just as a disc one
// does.
bool IsBullet(const QTextBlock& block) {
  return block.textList() != nullptr;
}

}  // namespace

// Returns the mask left in the record. A record of the wrong size gives 0 and is not touched,
// while a missing widget also clears the mask, so the caller cannot take old fields for valid
// ones.
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
  if (cf.cbSize != sizeof(CHARFORMAT)) return 0;
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) {
    cf.dwMask = 0;
    return 0;
  }
  const richedit::CCharDefaults defaults = richedit::CharDefaults(m_pState.get());
  const QTextCursor cursor = pEdit->textCursor();
  // At a caret, and for a selection of objects alone: the format typing would get.
  if (!cursor.hasSelection() || !richedit::ReadSelectionCharFormat(cursor, defaults, cf))
    richedit::ReadCharFormat(pEdit->currentCharFormat(), defaults, cf);
  return cf.dwMask;
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr || cf.cbSize != sizeof(CHARFORMAT)) return FALSE;
  richedit::COperationScope scope(m_pState.get());
  QTextCursor cursor = pEdit->textCursor();
  if (cursor.hasSelection()) {
    richedit::ApplyCharFormatToSelection(cursor, cf);
  } else {
    // At a caret no text changes. The typing format is copied, altered and set back whole, so
    // attributes the mask does not name survive.
    QTextCharFormat typing = pEdit->currentCharFormat();
    richedit::ApplyCharFormat(cf, typing);
    pEdit->setCurrentCharFormat(typing);
  }
  return TRUE;
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
  if (cf.cbSize != sizeof(CHARFORMAT)) return 0;
  richedit::ReadCharFormat(m_pState->defaultFormat, richedit::CharDefaults(m_pState.get()), cf);
  return cf.dwMask;
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr || cf.cbSize != sizeof(CHARFORMAT)) return FALSE;
  CRichEditState* pState = m_pState.get();
  // The stored default is updated first because the font below is derived from the merged format,
  // not from the record.
  richedit::ApplyCharFormat(cf, pState->defaultFormat);
  // The document's font is what text without a format of its own shows in.
  QTextDocument* pDocument = pEdit->document();
  QFont font = pDocument->defaultFont();
  const QTextCharFormat& format = pState->defaultFormat;
  if (cf.dwMask & CFM_FACE) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty()) font.setFamilies(families);
  }
  // An unset point size reads as 0, which a font does not accept, so the document then keeps its
  // present size.
  if ((cf.dwMask & CFM_SIZE) && format.fontPointSize() > 0)
    font.setPointSizeF(format.fontPointSize());
  pDocument->setDefaultFont(font);
  // An empty control types in the default format.
  if (GetTextLength() == 0) {
    QTextCharFormat typing = pEdit->currentCharFormat();
    richedit::ApplyCharFormat(cf, typing);
    pEdit->setCurrentCharFormat(typing);
  }
  return TRUE;
}

// The first paragraph fills the record; each later one is read into a scratch record and narrows
// the result through KeepUniform. With three paragraphs selected that is one fill and two
// comparisons.
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& pf) const {
  if (pf.cbSize != sizeof(PARAFORMAT)) return 0;
  const QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr) {
    pf.dwMask = 0;
    return 0;
  }
  const QTextCursor cursor = pEdit->textCursor();
  const QTextDocument* pDocument = pEdit->document();
  // The paragraph holding the end position is included, even when the selection stops at its very
  // start: in "ab", "cd" a selection from 0 to 3 covers both. At a caret, start and end give the
  // same single paragraph.
  const QTextBlock last = pDocument->findBlock(cursor.selectionEnd());
  bool bFirst = true;
  for (QTextBlock block = pDocument->findBlock(cursor.selectionStart()); block.isValid();
       block = block.next()) {
    if (bFirst) {
      richedit::ReadParaFormat(block.blockFormat(), IsBullet(block), pf);
      bFirst = false;
    } else {
      PARAFORMAT other{};
      other.cbSize = sizeof(PARAFORMAT);
      richedit::ReadParaFormat(block.blockFormat(), IsBullet(block), other);
      richedit::KeepUniform(pf, other);
    }
    if (block == last) break;
  }
  return pf.dwMask;
}

BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& pf) {
  QTextEdit* pEdit = GetTextEdit();
  if (pEdit == nullptr || pf.cbSize != sizeof(PARAFORMAT)) return FALSE;
  richedit::COperationScope scope(m_pState.get());
  const QTextCursor selection = pEdit->textCursor();
  QTextDocument* pDocument = pEdit->document();
  const QTextBlock last = pDocument->findBlock(selection.selectionEnd());
  // Edits go through a cursor of their own, so the widget's selection is not replaced.
  QTextCursor cursor(pDocument);
  // The edit block makes the changes to all paragraphs one undo step.
  cursor.beginEditBlock();
  for (QTextBlock block = pDocument->findBlock(selection.selectionStart()); block.isValid();
       block = block.next()) {
    // Starts from the paragraph's own format because setBlockFormat replaces the whole format.
    QTextBlockFormat format = block.blockFormat();
    richedit::ApplyParaFormat(pf, format);
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
    // Each paragraph not yet in a list gets a new list of its own, so three plain paragraphs
    // become three lists of one item. Paragraphs already in a list keep it, and numbering values
    // other than PFN_BULLET and 0 change no list.
    if (pf.dwMask & PFM_NUMBERING) {
      QTextList* pList = block.textList();
      if (pf.wNumbering == PFN_BULLET && pList == nullptr) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        cursor.createList(list);
      } else if (pf.wNumbering == 0 && pList != nullptr) {
        pList->remove(block);
      }
    }
    // Tested after the work, so the last paragraph is handled too.
    if (block == last) break;
  }
  cursor.endEditBlock();
  return TRUE;
}
