// The embedded objects of one rich edit control: the control's IRichEditOle and client site,
// the owner's callback, the object characters in the document (drawn by their objects), the RTF
// factories that persist them, and the way data comes in (paste, drop) and goes out (copy, cut,
// drag) through the callback. Internal to the control: CRichEditCtrl owns one per window.
#pragma once

#include "platform/richedit/ole/OleObjects.h"
#include "platform/richedit/RichEditTypes.h"

#include <memory>

class CRichEditCtrl;
class QMimeData;
class QPoint;
class QTextCursor;
class QTextEdit;

namespace rtf {
class CRtfObjectFactories;
}

class CRichEditObjects {
 public:
  explicit CRichEditObjects(CRichEditCtrl* pCtrl);
  ~CRichEditObjects();
  CRichEditObjects(const CRichEditObjects&) = delete;
  CRichEditObjects& operator=(const CRichEditObjects&) = delete;

  // The control's widget is known (or changes): object drawing is set up on its document.
  void Attach(QTextEdit* pEdit);
  // The control is going away: every object is told it is no longer contained, loses its site
  // and is released; the callback is released.
  void Detach();

  // ---- the control's interfaces
  IRichEditOle* GetIRichEditOle();  // a counted reference
  BOOL SetCallback(IRichEditOleCallback* pCallback);
  IRichEditOleCallback* Callback() const;  // not counted; null when none

  // The factories streaming in and out use, so that objects travel inside RTF.
  const rtf::CRtfObjectFactories* Factories() const;

  // ---- objects in the text
  // True when the character at the position is an embedded object or a picture.
  bool IsObjectAt(long nPosition) const;
  // SEL_* bits of a selection (SEL_OBJECT alone: exactly one object and nothing else).
  WORD SelectionType(const QTextCursor& selection) const;
  // The undo history is gone (emptied, or undo turned off): objects whose characters are no
  // longer in the text cannot come back, so they are let go now rather than with the control.
  void ReleaseDeletedObjects();

  // ---- data in and out
  // A drag over the control: whether a drop would be taken (the callback asked with fReally
  // false; with no callback, whatever the control can import).
  bool CanImport(const QMimeData* pData, DWORD reco) const;
  // Paste (RECO_PASTE) or drop (RECO_DROP) at the cursor: the callback is asked with fReally
  // true; on S_OK the control imports the data itself (RTF with its objects, pictures, plain
  // text), on anything else nothing. True when something was inserted.
  bool Import(const QMimeData* pData, DWORD reco, QTextCursor& cursor);
  // What copy, cut and a drag out put on the clipboard for the selection: RTF (objects
  // included), plain text. The caller owns the result.
  QMimeData* Export(const QTextCursor& selection) const;

  // ---- the context menu: the callback's GetContextMenu with the selection type, the selected
  // object (SEL_OBJECT only) and the range; a menu handed back is shown at ptScreen.
  void ContextMenu(const QPoint& ptScreen);

 private:
  struct CImpl;
  std::unique_ptr<CImpl> m_pImpl;
};
