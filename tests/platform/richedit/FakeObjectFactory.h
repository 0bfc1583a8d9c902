// An object factory for tests: it claims one class, records what it was given, and can be told
// to refuse the data. Objects it inserts keep their data in a format property.
#pragma once

#include "platform/richedit/rtf/RtfObjectFactory.h"

#include <gtest/gtest.h>

#include <QTextCharFormat>
#include <QTextCursor>

namespace pvtest {

constexpr int kFakeObjectType = QTextFormat::UserObject + 7;
constexpr int kFakeDataProperty = QTextFormat::UserProperty + 7;

class CFakeFactory final : public rtf::IRtfObjectFactory {
 public:
  bool ClaimsClass(const QString& szClass) const override {
    return szClass == QLatin1String("Fake.Object");
  }
  bool InsertObject(const rtf::CRtfObject& object, QTextCursor& cursor) override {
    ++m_nInserts;
    m_last = object;
    if (m_bRefuse) return false;
    QTextCharFormat format;
    format.setObjectType(kFakeObjectType);
    format.setProperty(kFakeDataProperty, object.data);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    return true;
  }
  bool SaveObject(const QTextCharFormat& format, rtf::CRtfObject* pObject) const override {
    if (format.objectType() != kFakeObjectType) return false;
    pObject->szClass = QStringLiteral("Fake.Object");
    pObject->data = format.property(kFakeDataProperty).toByteArray();
    pObject->nWidthTwips = 450;
    pObject->nHeightTwips = 300;
    pObject->result = m_result;
    return true;
  }

  int m_nInserts = 0;
  bool m_bRefuse = false;
  rtf::CRtfObject m_last;
  QImage m_result;
};

// A test that has the fake factory registered.
class RtfObjects : public testing::Test {
 protected:
  void SetUp() override { factories.Register(&factory); }

  CFakeFactory factory;
  rtf::CRtfObjectFactories factories;
};

}  // namespace pvtest
