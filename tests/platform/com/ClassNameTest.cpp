#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/com/CountingUnknown.h"

namespace {

using pvtest::CCountingUnknown;

constexpr CLSID kNamedA = GuidLiteral("{3C0E8A11-5D2B-4F6A-9E7C-1A2B3C4D5E60}");
constexpr CLSID kNamedB = GuidLiteral("{3C0E8A11-5D2B-4F6A-9E7C-1A2B3C4D5E61}");

// Serves a class (any object will do as its factory) for the life of the fixture.
class ServedClass {
 public:
  explicit ServedClass(REFCLSID clsid) {
    EXPECT_EQ(S_OK, CoRegisterClassObject(clsid, &m_factory, CLSCTX_INPROC_SERVER,
                                          REGCLS_MULTIPLEUSE, &m_cookie));
  }
  ~ServedClass() { Revoke(); }
  void Revoke() {
    if (m_cookie) CoRevokeClassObject(m_cookie);
    m_cookie = 0;
  }

 private:
  CCountingUnknown m_factory;
  DWORD m_cookie = 0;
};

bool IsInsertable(REFCLSID clsid, const std::u16string& szUserType) {
  const std::vector<CInsertableClass> classes = CoGetInsertableClasses();
  return std::any_of(classes.begin(), classes.end(), [&](const CInsertableClass& c) {
    return c.clsid == clsid && c.szUserType == szUserType;
  });
}

TEST(ClassNames, ProgIdFindsTheClassInAnyCaseAndBack) {
  ServedClass served(kNamedA);
  ASSERT_EQ(S_OK, CoRegisterClassName(kNamedA, u"Test.Named", u"Named thing", TRUE));
  CLSID clsid{};
  EXPECT_EQ(S_OK, CLSIDFromProgID(u"test.NAMED", &clsid));
  EXPECT_EQ(kNamedA, clsid);
  BSTR progId = nullptr;
  ASSERT_EQ(S_OK, ProgIDFromCLSID(kNamedA, &progId));
  EXPECT_EQ(std::u16string(u"Test.Named"), std::u16string(progId));
  SysFreeString(progId);
  EXPECT_TRUE(IsInsertable(kNamedA, u"Named thing"));
}

TEST(ClassNames, RevokingTheClassDropsItsNames) {
  ServedClass served(kNamedA);
  ASSERT_EQ(S_OK, CoRegisterClassName(kNamedA, u"Test.Revoked", u"Revoked thing", TRUE));
  served.Revoke();
  CLSID clsid = kNamedB;
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Test.Revoked", &clsid));
  EXPECT_EQ(GUID_NULL, clsid);
  BSTR progId = nullptr;
  EXPECT_EQ(REGDB_E_CLASSNOTREG, ProgIDFromCLSID(kNamedA, &progId));
  EXPECT_EQ(nullptr, progId);
  EXPECT_FALSE(IsInsertable(kNamedA, u"Revoked thing"));
}

TEST(ClassNames, RenamingReplacesAndAProgIdNamesOneClassOnly) {
  ServedClass a(kNamedA);
  ServedClass b(kNamedB);
  ASSERT_EQ(S_OK, CoRegisterClassName(kNamedA, u"Test.First", u"First", TRUE));
  ASSERT_EQ(S_OK, CoRegisterClassName(kNamedA, u"Test.Second", u"Second", FALSE));
  CLSID clsid{};
  EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"Test.First", &clsid));
  EXPECT_EQ(S_OK, CLSIDFromProgID(u"Test.Second", &clsid));
  EXPECT_FALSE(IsInsertable(kNamedA, u"Second"));  // not insertable any more
  // Another class cannot take the name over.
  EXPECT_EQ(E_ACCESSDENIED, CoRegisterClassName(kNamedB, u"TEST.second", u"Thief", TRUE));
  EXPECT_EQ(S_OK, CLSIDFromProgID(u"Test.Second", &clsid));
  EXPECT_EQ(kNamedA, clsid);
}

TEST(ClassNames, RefusesUnservedClassesAndEmptyNames) {
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoRegisterClassName(kNamedB, u"Test.Nobody", u"Nobody", TRUE));
  ServedClass served(kNamedB);
  EXPECT_EQ(E_INVALIDARG, CoRegisterClassName(kNamedB, u"", u"Empty", TRUE));
  EXPECT_EQ(E_INVALIDARG, CoRegisterClassName(kNamedB, nullptr, u"Null", TRUE));
  EXPECT_EQ(E_POINTER, CLSIDFromProgID(u"Test.Nobody", nullptr));
}

}  // namespace
