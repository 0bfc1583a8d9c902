// The rich edit library's start: templates that name a "QTextEdit" get the control's widget.
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/dialogs/DialogTemplate.h"

BOOL AfxInitRichEdit() {
  RegisterControlWidgetClass("QTextEdit", &CRichEditCtrl::CreateControlWidget);
  return TRUE;
}
