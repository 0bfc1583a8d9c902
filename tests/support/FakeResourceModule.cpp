#include "tests/support/FakeResourceModule.h"

#include "platform/ui/resources/ResourceSource.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace pvtest {

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return bytes;
}

QByteArray SolidPng(int cx, int cy, const QColor& colour) {
  QImage image(cx, cy, QImage::Format_ARGB32);
  image.fill(colour);
  return PngBytes(image);
}

CFakeResourceModule::CFakeResourceModule() : m_hPrevious(AfxGetResourceHandle()) {
  AfxSetResourceHandle(this);
}

CFakeResourceModule::~CFakeResourceModule() {
  AfxSetResourceHandle(m_hPrevious);
}

void CFakeResourceModule::Add(UINT type, UINT id, const std::string& bytes) {
  m_resources[{type, id}] = bytes;
}

void CFakeResourceModule::Add(UINT type, UINT id, const QByteArray& bytes) {
  Add(type, id, bytes.toStdString());
}

void CFakeResourceModule::AddString(UINT id, std::string text) {
  m_strings[id] = std::move(text);
}

void CFakeResourceModule::SetCursorHotSpot(UINT id, POINT hotSpot) {
  m_hotSpots[id] = hotSpot;
}

bool CFakeResourceModule::FindResource(UINT type, UINT id, const BYTE** data, UINT* size) {
  if (data == nullptr || size == nullptr) {
    ADD_FAILURE() << "resource (" << type << ", " << id << ") asked for with a null out-pointer";
    return false;
  }
  const auto found = m_resources.find({type, id});
  if (found == m_resources.end()) return false;
  *data = reinterpret_cast<const BYTE*>(found->second.data());
  *size = static_cast<UINT>(found->second.size());
  return true;
}

const char* CFakeResourceModule::FindString(UINT id) {
  const auto found = m_strings.find(id);
  return found == m_strings.end() ? nullptr : found->second.c_str();
}

bool CFakeResourceModule::GetCursorHotSpot(UINT id, POINT* hotSpot) {
  if (hotSpot == nullptr) {
    ADD_FAILURE() << "hot spot of cursor " << id << " asked for with a null out-pointer";
    return false;
  }
  const auto found = m_hotSpots.find(id);
  if (found == m_hotSpots.end()) return false;
  *hotSpot = found->second;
  return true;
}

}  // namespace pvtest
