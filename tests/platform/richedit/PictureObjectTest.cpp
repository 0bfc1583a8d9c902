// A picture object's own persistence: what it saves it loads back, shown as an icon; bytes a
// document holds in its place that are not a picture of its own are refused and leave it empty.
#include "platform/richedit/ole/PictureObject.h"

#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/VariantBytes.h"
#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/richedit/ole/IconLook.h"
#include "platform/richedit/rtf/OlePackage.h"

#include <gtest/gtest.h>

#include <span>

#include <QBuffer>
#include <QImage>

#include <string>

namespace {

ComPtr<IPersistRtf> PersistOf(IUnknown* pObject) {
  return ComPtr<IPersistRtf>::Query(pObject, IID_IPersistRtf);
}

QImage PictureOf(IUnknown* pObject) {
  QImage image;
  auto pData = ComPtr<richedit::IPictureData>::Query(pObject, richedit::IID_IPictureData);
  if (pData) pData->GetPicture(&image, nullptr);
  return image;
}

QByteArray Encoded(const QImage& image, const char* szFormat) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, szFormat);
  return bytes;
}

// The package layout a picture object writes, around any bytes.
QByteArray Package(const QByteArray& data) {
  const std::string native = rtf::WritePackageNative(
      rtf::MakeFilePackage(u"p.png", u"p.png", std::string(data.constData(), data.size())));
  return QByteArray(native.data(), static_cast<qsizetype>(native.size()));
}

TEST(PictureObjectPersistence, WhatItSavesItLoadsBackAsAnIconWithItsName) {
  ASSERT_EQ(S_OK, richedit::RegisterPictureObjectClass());
  ASSERT_EQ(S_OK, richedit::RegisterPictureObjectClass()) << "once filed, it stays";
  CLSID clsid{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(richedit::kPictureObjectProgId, &clsid));
  EXPECT_EQ(richedit::CLSID_PictureObject, clsid);

  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::blue);
  image.setPixelColor(3, 7, Qt::green);
  const QString szName = QStringLiteral("Café ☕.png");
  ComPtr<IOleObject> pSaved = richedit::CreatePictureObject(image, QSize(), szName);
  ComPtr<IPersistRtf> pPersist = PersistOf(pSaved.Get());
  ASSERT_TRUE(pPersist);
  BSTR bstrClass = nullptr;
  ASSERT_EQ(S_OK, pPersist->GetObjClass(&bstrClass));
  EXPECT_EQ(std::u16string(richedit::kPictureObjectProgId),
            std::u16string(bstrClass, SysStringLen(bstrClass)));
  SysFreeString(bstrClass);
  VARIANT data;
  ASSERT_EQ(S_OK, pPersist->Save(&data));

  ComPtr<IOleObject> pLoaded;
  ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                   pLoaded.PutVoid()));
  DWORD dwAspect = 0;
  std::span<const BYTE> saved;
  ASSERT_TRUE(VariantBytesView(data, &saved));
  EXPECT_EQ(S_OK, PersistOf(pLoaded.Get())->Load(saved.data(), static_cast<ULONG>(saved.size()),
                                                &dwAspect));
  VariantClear(&data);
  EXPECT_EQ(DVASPECT_ICON, dwAspect);
  EXPECT_EQ(image, PictureOf(pLoaded.Get()).convertToFormat(QImage::Format_RGB32));
  SIZEL extent{};
  ASSERT_EQ(S_OK, pLoaded->GetExtent(DVASPECT_ICON, &extent));
  const SIZEL named = richedit::IconLookExtent(szName);
  EXPECT_EQ(named.cx, extent.cx) << "the icon is as wide as its name";
  EXPECT_EQ(named.cy, extent.cy);
  ASSERT_EQ(S_OK, pLoaded->GetExtent(DVASPECT_CONTENT, &extent));
  EXPECT_EQ(richedit::PixelsToHimetric(20), extent.cx);
}

TEST(PictureObjectPersistence, BytesThatAreNotAPictureOfItsOwnAreRefusedAndLeaveItEmpty) {
  QImage small(4, 4, QImage::Format_RGB32);
  small.fill(Qt::red);
  // One pixel more than is held: cheap to make and to decode at one bit a pixel.
  QImage large(4097, 4096, QImage::Format_Mono);
  large.fill(0);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"not a package", QByteArray("not a package at all")},
      {"a package of words", Package("just words")},
      {"a package of another picture format", Package(Encoded(small, "BMP"))},
      {"a picture too large to hold", Package(Encoded(large, "PNG"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IOleObject> pObject = richedit::CreatePictureObject(small);
    DWORD dwAspect = 0;
    EXPECT_TRUE(FAILED(PersistOf(pObject.Get())->Load(
        reinterpret_cast<const BYTE*>(c.bytes.constData()), static_cast<ULONG>(c.bytes.size()),
        &dwAspect)));
    EXPECT_TRUE(PictureOf(pObject.Get()).isNull());
    VARIANT again;
    EXPECT_EQ(OLE_E_BLANK, PersistOf(pObject.Get())->Save(&again));
  }
  // Nor are bytes that are not there.
  ComPtr<IOleObject> pObject = richedit::CreatePictureObject(small);
  EXPECT_EQ(E_INVALIDARG, PersistOf(pObject.Get())->Load(nullptr, 16, nullptr));
}

}  // namespace
