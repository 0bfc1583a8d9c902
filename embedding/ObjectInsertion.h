// Putting embedded objects into a rich edit control.
//
// Every insertion hands the control one REOBJECT: the new object with a temporary storage of its
// own and the control's client site, the object's own size, resizable and set below the
// baseline. A step that fails (storage, site, creation, object interface, class id) leaves the
// text as it was; every reference taken on the way is released, whatever happens.
#pragma once

#include "platform/richedit/RichEditCtrl.h"

// A file object (the host's class) for the file at path, shown as an icon, at the current
// selection. The caret is not moved and the view not scrolled. A load the object refuses does
// not stop the insertion. Always 0.
int InsertFileObject(CRichEditCtrl& ctrl, const char* lpszPath);

// An object made from the file's contents (a picture for a picture file), shown as its content,
// at the end of the text, with the caret after it scrolled into view. 1 when it was inserted.
int InsertFromFile(CRichEditCtrl& ctrl, const char* lpszPath);

// The insert-object dialog (create-new shown first): a new object of the chosen class, one made
// from a file or a link to a file, as an icon when the user ticked that, at the end of the text.
// A new object is then asked to show itself. 1 when an object was inserted; 0 when the dialog was
// cancelled or the object could not be made.
int InsertObjectFromDialog(CRichEditCtrl& ctrl);
