// SAFEARRAY: the automation array with bounds, element access and lock counting. The system uses
// one-dimensional arrays; more dimensions are accepted so that what a host sends can be told
// apart and refused by the code that reads it.
#pragma once

#include "platform/com/ComTypes.h"

#include <cstddef>

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

// Feature bits: what the elements are, and so how they are freed and copied.
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  VARTYPE vt;  // element type; kept in the header on this platform
  USHORT reserved;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];  // cDims entries, the first dimension first
};
static_assert(offsetof(SAFEARRAY, pvData) == 16);
static_assert(offsetof(SAFEARRAY, rgsabound) == 24);

// Element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8,
// VT_R4, VT_R8, VT_DATE, VT_BOOL, VT_ERROR, VT_BSTR, VT_UNKNOWN, VT_DISPATCH, VT_VARIANT.
// Creation returns null for another type, for no dimensions, when the total size overflows, or
// when an upper bound (lLbound + cElements - 1) does not fit a LONG. Elements start empty (zero,
// null text, null interface, VT_EMPTY). In storage, dimension 1 varies fastest.
PV_COM_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds);
PV_COM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// Frees the elements and the array; DISP_E_ARRAYISLOCKED while locked.
PV_COM_API HRESULT SafeArrayDestroy(SAFEARRAY* psa);
PV_COM_API HRESULT SafeArrayCopy(const SAFEARRAY* psa, SAFEARRAY** out);

PV_COM_API UINT SafeArrayGetDim(const SAFEARRAY* psa);
PV_COM_API UINT SafeArrayGetElemsize(const SAFEARRAY* psa);
PV_COM_API HRESULT SafeArrayGetVartype(const SAFEARRAY* psa, VARTYPE* vt);
// Dimensions count from 1. DISP_E_BADINDEX for a dimension out of range.
PV_COM_API HRESULT SafeArrayGetLBound(const SAFEARRAY* psa, UINT nDim, LONG* plLbound);
PV_COM_API HRESULT SafeArrayGetUBound(const SAFEARRAY* psa, UINT nDim, LONG* plUbound);

PV_COM_API HRESULT SafeArrayLock(SAFEARRAY* psa);
PV_COM_API HRESULT SafeArrayUnlock(SAFEARRAY* psa);  // E_UNEXPECTED when not locked
// Lock and hand out the element storage; UnaccessData unlocks.
PV_COM_API HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
PV_COM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

// indices holds one index per dimension, the first dimension first. GetElement copies out
// (texts duplicated, interfaces with a new reference, variants deep-copied: the caller owns the
// copy); PutElement copies in and frees the element it replaces. DISP_E_BADINDEX out of bounds.
// As on the original platform, PutElement takes a BSTR or an interface pointer itself as value
// (not its address); every other type, VARIANT included, by address. GetElement always writes
// through out (a BSTR*, an IUnknown**, a VARIANT*, ...); a VARIANT there is cleared first, so it
// must hold a valid value (VariantInit).
PV_COM_API HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out);
PV_COM_API HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, const void* value);
