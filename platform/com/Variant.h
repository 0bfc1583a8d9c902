// VARIANT: the automation value (a 16-bit type code and a value) that carries every value across
// an interface.
//
// Ownership: a VARIANT owns its text, array or interface unless VT_BYREF is set. A function that
// fills an out-VARIANT first empties it (VariantClear); the receiver owns what it receives.
#pragma once

#include "platform/com/ComTypes.h"

#include <cstddef>

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct VARIANT;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    int8_t cVal;
    uint8_t bVal;
    int16_t iVal;
    uint16_t uiVal;
    int32_t lVal;
    uint32_t ulVal;
    int32_t intVal;
    uint32_t uintVal;
    int64_t llVal;
    uint64_t ullVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    // VT_BYREF forms: the value lives elsewhere and is not owned.
    int8_t* pcVal;
    uint8_t* pbVal;
    int16_t* piVal;
    uint16_t* puiVal;
    int32_t* plVal;
    uint32_t* pulVal;
    int32_t* pintVal;
    uint32_t* puintVal;
    int64_t* pllVal;
    uint64_t* pullVal;
    float* pfltVal;
    double* pdblVal;
    VARIANT_BOOL* pboolVal;
    HRESULT* pscode;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } record;  // sizes the value as two pointers, as the platform's record form does
  };
};
static_assert(sizeof(VARIANT) == 24);
static_assert(offsetof(VARIANT, lVal) == 8);

using VARIANTARG = VARIANT;

// Sets VT_EMPTY without looking at the old content.
PV_COM_API void VariantInit(VARIANT* v);
// Frees what the value owns (text, array, interface reference) and sets VT_EMPTY.
// E_INVALIDARG for null, DISP_E_BADVARTYPE for an unknown type code (the value is left alone),
// DISP_E_ARRAYISLOCKED for an owned array that is locked.
PV_COM_API HRESULT VariantClear(VARIANT* v);
// Deep copy: texts and arrays are duplicated, interfaces gain a reference. A by-reference source
// is copied as the same reference. The destination is cleared first.
PV_COM_API HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Like VariantCopy, but a by-reference source is followed and its value copied.
PV_COM_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);

// The two forms in which event arguments travel: a 32-bit integer, and a value passed by
// reference (VT_VARIANT | VT_BYREF; the caller keeps the value alive for the call).
inline VARIANT VariantOfLong(LONG n) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}
inline VARIANT VariantByRef(VARIANT* pValue) {
  VARIANT v{};
  v.vt = VT_VARIANT | VT_BYREF;
  v.pvarVal = pValue;
  return v;
}

// True for the type codes this runtime can clear and copy (base types above, with VT_ARRAY or
// VT_BYREF).
PV_COM_API bool VariantTypeIsValid(VARTYPE vt);

// Bytes of the value of a scalar type (VT_I1 ... VT_UINT, VT_R4, VT_R8, VT_DATE, VT_ERROR,
// VT_BOOL); 0 for the types that own something (text, interface, variant), for VT_EMPTY and
// VT_NULL, and for codes with VT_ARRAY or VT_BYREF or unknown ones. Arrays size their elements
// with it, and whoever stores a value uses it to know how many bytes a scalar takes.
PV_COM_API std::size_t VariantScalarSize(VARTYPE vt);
