#include "host/modules/HostIds.h"

#include "identifiers/IdentifierList.h"
#include "platform/com/Bstr.h"

#include <string>

std::vector<int32_t> UserNumbersOf(const VARIANT& value, std::size_t nMaxUsers, bool* pOnlyUsers) {
  CIdentifierList list;
  const int32_t nLimit = nMaxUsers >= std::size_t(kIdAllElements) ? kIdAllElements
                                                                   : int32_t(nMaxUsers + 1);
  list.AddFromVariant(&value, IdNumber, 0, 0, nLimit);
  std::vector<int32_t> users;
  *pOnlyUsers = true;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    IdentifierFields fields;
    if (list.GetItemFields(i, &fields) && IsNumberIdKind(fields.nKind) && fields.nNumber > 0)
      users.push_back(fields.nNumber);
    else
      *pOnlyUsers = false;
  }
  return users;
}

int32_t UserNumberOf(const VARIANT& value) {
  bool bOnlyUsers = false;
  const std::vector<int32_t> users = UserNumbersOf(value, 1, &bOnlyUsers);
  return bOnlyUsers && users.size() == 1 ? users[0] : 0;
}

void PutUserId(VARIANT* pOut, int32_t nUin) {
  VariantClear(pOut);
  pOut->vt = VT_BSTR;
  pOut->bstrVal = SysAllocStringUtf8(std::to_string(nUin) + ".0.1");
}

void PutDiscussId(VARIANT* pOut, const GUID& id) {
  VariantClear(pOut);
  pOut->vt = VT_BSTR;
  pOut->bstrVal = SysAllocStringUtf8(GuidToString(id));
}
