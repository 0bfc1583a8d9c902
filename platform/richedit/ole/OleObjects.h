// Embedded objects: what a rich edit control needs of an object it holds, and what an object
// needs of its container. A small component model of our own, shaped after the one the editors
// were written for: an object answers IOleObject (verbs, site, class, extent) and IViewObject
// (it draws itself in an aspect); it persists inside RTF through IPersistRtf and can be made
// from a file through IPersistFile. Data offered by the clipboard or a drop is an IDataObject;
// a temporary IStorage is what a container gives every object it inserts.
//
// Interfaces follow the rules of platform/com: pure virtual slots in the order listed, HRESULT
// results, no exceptions, texts as BSTR or zero-terminated strings.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/richedit/RichEditTypes.h"
#include "platform/ui/kernel/Messages.h"
#include "platform/ui/kernel/UiTypes.h"
#include "platform/ui/kernel/Wnd.h"

// ---- global memory, as clipboard data travels ------------------------------------------------

// A movable block of bytes that a data object hands out; owned by whoever holds the medium.
using HGLOBAL = void*;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// Null when the size is too large (see kMaxGlobalBytes) or there is no memory.
PV_RICHEDIT_API HGLOBAL GlobalAlloc(UINT uFlags, std::size_t dwBytes);
PV_RICHEDIT_API void* GlobalLock(HGLOBAL hMem);  // null for a null or freed handle
PV_RICHEDIT_API BOOL GlobalUnlock(HGLOBAL hMem);
PV_RICHEDIT_API std::size_t GlobalSize(HGLOBAL hMem);  // 0 for a null or freed handle
PV_RICHEDIT_API HGLOBAL GlobalFree(HGLOBAL hMem);      // null on success
inline constexpr std::size_t kMaxGlobalBytes = 256u * 1024 * 1024;

// ---- clipboard formats -------------------------------------------------------------------------

using CLIPFORMAT = WORD;
inline constexpr CLIPFORMAT CF_TEXT = 1;
inline constexpr CLIPFORMAT CF_UNICODETEXT = 13;
// A format by name: the same number for the same name (case ignored) for the life of the
// process, from 0xC000 up; 0 for an empty name.
PV_RICHEDIT_API UINT RegisterClipboardFormat(const char* lpszFormat);
// The format that carries a list of files from the desktop's file manager (on this platform
// the file manager's URI list, offered in the layout of ShellFileList.h).
inline constexpr char CFSTR_SHELLIDLIST[] = "Shell IDList Array";
// Rich text as a clipboard format.
inline constexpr char CF_RTF[] = "Rich Text Format";

// ---- data objects ------------------------------------------------------------------------------

inline constexpr DWORD TYMED_NULL = 0;
inline constexpr DWORD TYMED_HGLOBAL = 1;

struct DVTARGETDEVICE;

struct FORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;  // always null here
  DWORD dwAspect;       // DVASPECT_*
  LONG lindex;          // -1: all of the data
  DWORD tymed;          // TYMED_*
};

struct STGMEDIUM {
  DWORD tymed;
  HGLOBAL hGlobal;
  IUnknown* pUnkForRelease;  // null: the receiver frees hGlobal
};
// Frees what a medium holds (GlobalFree, or a release of pUnkForRelease) and empties it.
PV_RICHEDIT_API void ReleaseStgMedium(STGMEDIUM* pMedium);

inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
inline constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);

// Data offered by the clipboard or by a drop.
struct IDataObject : IUnknown {
  // Fills the medium with a copy of the data in the requested format; the receiver owns it.
  virtual HRESULT GetData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) = 0;  // 3
  // S_OK when GetData would succeed, S_FALSE or DV_E_* otherwise.
  virtual HRESULT QueryGetData(FORMATETC* pFormatEtc) = 0;  // 4

 protected:
  ~IDataObject() = default;
};
inline constexpr IID IID_IDataObject = GuidLiteral("{0000010E-0000-0000-C000-000000000046}");

// ---- storage -----------------------------------------------------------------------------------

inline constexpr DWORD STGM_READ = 0x00000000;
inline constexpr DWORD STGM_WRITE = 0x00000001;
inline constexpr DWORD STGM_READWRITE = 0x00000002;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
inline constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
inline constexpr DWORD STGM_CREATE = 0x00001000;
inline constexpr DWORD STGM_TRANSACTED = 0x00010000;
inline constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;
inline constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);
inline constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FFu);

// The storage a container gives an object: here always a temporary one in memory.
struct IStorage : IUnknown {
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;  // 3
  virtual HRESULT Revert() = 0;                      // 4

 protected:
  ~IStorage() = default;
};
inline constexpr IID IID_IStorage = GuidLiteral("{0000000B-0000-0000-C000-000000000046}");

// A new storage. Only temporary storages exist on this platform: pwcsName must be null and
// grfMode must hold STGM_DELETEONRELEASE (else STG_E_INVALIDNAME / STG_E_INVALIDFLAG).
PV_RICHEDIT_API HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved,
                                         IStorage** ppstgOpen);

// ---- objects and their container ---------------------------------------------------------------

// The container's side of one object.
struct IOleClientSite : IUnknown {
  virtual HRESULT SaveObject() = 0;  // 3: the object's data changed
  virtual HRESULT ShowObject() = 0;  // 4: scroll the object into view
  // 5: the object's extent or look changed; the container lays it out and draws it again.
  virtual HRESULT RequestNewObjectLayout() = 0;
  // 6: the window of the container, parent for what an object shows.
  virtual HRESULT GetWindow(HWND* phwnd) = 0;

 protected:
  ~IOleClientSite() = default;
};
inline constexpr IID IID_IOleClientSite = GuidLiteral("{00000118-0000-0000-C000-000000000046}");

// Verbs every object understands.
inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr HRESULT OLEOBJ_S_INVALIDVERB = 0x00040180;
inline constexpr HRESULT OLE_E_NOTRUNNING = static_cast<HRESULT>(0x80040005u);
inline constexpr HRESULT OLE_E_BLANK = static_cast<HRESULT>(0x80040007u);
inline constexpr HRESULT OLEOBJ_E_NOVERBS = static_cast<HRESULT>(0x80040180u);

struct IOleObject : IUnknown {
  virtual HRESULT SetClientSite(IOleClientSite* pClientSite) = 0;    // 3
  virtual HRESULT GetClientSite(IOleClientSite** ppClientSite) = 0;  // 4
  // 5: the container is going away or lets the object go; it drops its site.
  virtual HRESULT Close(DWORD dwSaveOption) = 0;
  // 6: runs a verb; lpmsg may carry a verb's argument (its wParam), hwndParent is the window
  // for anything the verb shows. Unknown verbs: OLEOBJ_S_INVALIDVERB or OLEOBJ_E_NOVERBS.
  virtual HRESULT DoVerb(LONG iVerb, const MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                         HWND hwndParent, LPCRECT lprcPosRect) = 0;
  virtual HRESULT GetUserClassID(CLSID* pClsid) = 0;  // 7
  // 8: the extent in HIMETRIC in an aspect.
  virtual HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
  // 9: the object is (or is no longer) embedded in a container.
  virtual HRESULT SetContainedObject(BOOL fContained) = 0;

 protected:
  ~IOleObject() = default;
};
inline constexpr IID IID_IOleObject = GuidLiteral("{00000112-0000-0000-C000-000000000046}");

// Drawing. hdc is a CDC (platform/ui/gdi/DC.h); lprcBounds the rectangle, in its coordinates, that
// the object fills.
struct IViewObject : IUnknown {
  virtual HRESULT Draw(DWORD dwDrawAspect, LONG lindex, HDC hdc, LPCRECT lprcBounds) = 0;  // 3

 protected:
  ~IViewObject() = default;
};
inline constexpr IID IID_IViewObject = GuidLiteral("{0000010D-0000-0000-C000-000000000046}");

// An object made from a file's contents.
struct IPersistFile : IUnknown {
  virtual HRESULT GetClassID(CLSID* pClassID) = 0;                    // 3
  virtual HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;      // 4: STGM_READ
  virtual HRESULT GetCurFile(LPOLESTR* ppszFileName) = 0;             // 5: a BSTR, caller frees

 protected:
  ~IPersistFile() = default;
};
inline constexpr IID IID_IPersistFile = GuidLiteral("{0000010B-0000-0000-C000-000000000046}");

// An object that travels inside RTF: an \object group with its class name (\objclass) and data
// (\objdata), and a result picture the container draws from the object itself. A container
// rebuilds the object with the class that the class registry files under that name (ProgID).
struct IPersistRtf : IUnknown {
  virtual HRESULT GetObjClass(BSTR* pbstrClass) = 0;  // 3: the \objclass text
  // 4: the \objdata bytes as VT_ARRAY|VT_UI1 (lower bound 0); out only: what it held is not freed.
  virtual HRESULT Save(VARIANT* pvarData) = 0;
  // 5: rebuilds the object from the cbData \objdata bytes at pData, which stay the caller's and
  // are read only during the call (so the bytes the RTF reader decoded reach the object without
  // a copy on the way); *pdwAspect receives the aspect it shows itself in. E_INVALIDARG for null
  // data; data that cannot be read gives a failure result and leaves the object empty.
  virtual HRESULT Load(const BYTE* pData, ULONG cbData, DWORD* pdwAspect) = 0;

 protected:
  ~IPersistRtf() = default;
};
inline constexpr IID IID_IPersistRtf = GuidLiteral("{6F1C2A4E-3B7D-4C58-9E21-5A0D8B3C7E14}");

// ---- making objects ----------------------------------------------------------------------------

// How the container wants an object drawn: by the object itself (the only choice here).
inline constexpr DWORD OLERENDER_NONE = 0;
inline constexpr DWORD OLERENDER_DRAW = 1;

// A new object of a registered class, with its site and storage, keeping the aspect that
// pFormatEtc asks for (null: content).
PV_RICHEDIT_API HRESULT OleCreate(REFCLSID rclsid, REFIID riid, DWORD renderopt,
                                  FORMATETC* pFormatEtc, IOleClientSite* pClientSite,
                                  IStorage* pStg, void** ppvObj);
// An object made from a file's contents: a picture object for a file that holds a picture, else
// an object of the class filed under the name "Package" that loads the file (IPersistFile).
// rclsid must be GUID_NULL.
PV_RICHEDIT_API HRESULT OleCreateFromFile(REFCLSID rclsid, LPCOLESTR lpszFileName, REFIID riid,
                                          DWORD renderopt, FORMATETC* pFormatEtc,
                                          IOleClientSite* pClientSite, IStorage* pStg,
                                          void** ppvObj);
// An object that stands for a file by its path, drawn as the file's icon and name.
PV_RICHEDIT_API HRESULT OleCreateLinkToFile(LPCOLESTR lpszFileName, REFIID riid, DWORD renderopt,
                                            FORMATETC* pFormatEtc, IOleClientSite* pClientSite,
                                            IStorage* pStg, void** ppvObj);
// Tells an object that it is (or is no longer) embedded in a container.
PV_RICHEDIT_API HRESULT OleSetContainedObject(IUnknown* pUnknown, BOOL fContained);

// ---- the rich edit control's object interface and callback -------------------------------------

// The objects of one control: one character each.
struct IRichEditOle : IUnknown {
  // 3: the control's client site (a counted reference), for objects about to be inserted.
  virtual HRESULT GetClientSite(IOleClientSite** lplpolesite) = 0;
  virtual LONG GetObjectCount() = 0;  // 4: pictures included
  // 5: the record of object iob (0-based in text order, or REO_IOB_SELECTION); the interfaces
  // that dwFlags names are filled with counted references. E_INVALIDARG for a bad index or a
  // record whose cbStruct is not sizeof(REOBJECT).
  virtual HRESULT GetObject(LONG iob, REOBJECT* lpreobject, DWORD dwFlags) = 0;
  // 6: inserts the object at lpreobject->cp (REO_CP_SELECTION: replacing the selection); the
  // caret stays where it was unless the object replaced the selection it stood in.
  virtual HRESULT InsertObject(REOBJECT* lpreobject) = 0;

 protected:
  ~IRichEditOle() = default;
};
inline constexpr IID IID_IRichEditOle = GuidLiteral("{00020D00-0000-0000-C000-000000000046}");

// Recommendation codes of QueryAcceptData / GetClipboardData.
inline constexpr DWORD RECO_PASTE = 0x00000000;
inline constexpr DWORD RECO_DROP = 0x00000001;
inline constexpr DWORD RECO_COPY = 0x00000002;
inline constexpr DWORD RECO_CUT = 0x00000003;
inline constexpr DWORD RECO_DRAG = 0x00000004;

struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct OLEINPLACEFRAMEINFO;

// What the control asks of its owner about objects, in this slot order.
struct IRichEditOleCallback : IUnknown {
  virtual HRESULT GetNewStorage(IStorage** lplpstg) = 0;  // 3
  virtual HRESULT GetInPlaceContext(IOleInPlaceFrame** lplpFrame,
                                    IOleInPlaceUIWindow** lplpDoc,
                                    OLEINPLACEFRAMEINFO* lpFrameInfo) = 0;  // 4
  virtual HRESULT ShowContainerUI(BOOL fShow) = 0;                          // 5
  virtual HRESULT QueryInsertObject(CLSID* lpclsid, IStorage* lpstg, LONG cp) = 0;  // 6
  virtual HRESULT DeleteObject(IOleObject* lpoleobj) = 0;                           // 7
  // 8: may the data be imported? fReally false: only asking (a drag hovering). S_OK: the
  // control imports it itself; S_FALSE: the owner took care of it, import nothing; a failure:
  // import nothing.
  virtual HRESULT QueryAcceptData(IDataObject* lpdataobj, CLIPFORMAT* lpcfFormat, DWORD reco,
                                  BOOL fReally, HGLOBAL hMetaPict) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL fEnterMode) = 0;  // 9
  virtual HRESULT GetClipboardData(CHARRANGE* lpchrg, DWORD reco,
                                   IDataObject** lplpdataobj) = 0;  // 10
  virtual HRESULT GetDragDropEffect(BOOL fDrag, DWORD grfKeyState, DWORD* pdwEffect) = 0;  // 11
  // 12: a context menu for the selection; a menu handed back is shown by the control.
  virtual HRESULT GetContextMenu(WORD seltype, IOleObject* lpoleobj, CHARRANGE* lpchrg,
                                 HMENU* lphmenu) = 0;

 protected:
  ~IRichEditOleCallback() = default;
};
inline constexpr IID IID_IRichEditOleCallback =
    GuidLiteral("{00020D03-0000-0000-C000-000000000046}");
