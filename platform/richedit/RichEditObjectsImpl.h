// The inside of CRichEditObjects, shared by the files it is split into: the core (objects in
// the text), the control's object interface and site, the RTF factory and the data transfer.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/richedit/EmbeddedObject.h"
#include "platform/richedit/RichEditObjects.h"
#include "platform/richedit/rtf/RtfObjectFactory.h"

#include <QPointer>
#include <QTextEdit>

#include <vector>

struct CRichEditObjects::CImpl {
  explicit CImpl(CRichEditCtrl* pCtrl) : pCtrl(pCtrl) {}

  QTextDocument* Document() const { return pEdit ? pEdit->document() : nullptr; }
  // The plain text of a selection: paragraph ends as "\n", objects left out.
  static QString PlainTextOf(const QTextCursor& selection);

  CRichEditCtrl* pCtrl;
  QPointer<QTextEdit> pEdit;
  ComPtr<IRichEditOleCallback> pCallback;
  rtf::CRtfObjectFactories factories;
};
