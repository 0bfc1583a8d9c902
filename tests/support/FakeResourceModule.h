// A resource module for the window layer's tests, in place of the host's bundle: it serves what
// the test puts in it — bytes by type and number, strings, cursor hot spots — and is the layer's
// module (AfxSetResourceHandle) while it lives; the module set before it is set again when it
// goes.
//
// It is a strict double of the module interface: a number it does not hold answers false and
// leaves the out-parameters as they were, so that what a test sees of a miss is the loaders' own
// doing, and a call with a null out-pointer fails the test (a loader checks its arguments before
// it asks the module).
#pragma once

#include "platform/ui/resources/ResourceModule.h"

#include <QByteArray>
#include <QColor>

#include <map>
#include <string>
#include <utility>

class QImage;

namespace pvtest {

// The bytes of a picture as a module holds it (PNG).
QByteArray PngBytes(const QImage& image);
// A picture of cx x cy pixels in one colour, as PNG bytes.
QByteArray SolidPng(int cx, int cy, const QColor& colour = Qt::black);

class CFakeResourceModule final : public HostResourceModule {
 public:
  CFakeResourceModule();
  ~CFakeResourceModule();
  CFakeResourceModule(const CFakeResourceModule&) = delete;
  CFakeResourceModule& operator=(const CFakeResourceModule&) = delete;

  // Resource (type, id) is these bytes from now on (a dialog template, a menu document, a picture
  // or anything a test wants the loaders to refuse).
  void Add(UINT type, UINT id, const std::string& bytes);
  void Add(UINT type, UINT id, const QByteArray& bytes);
  void Add(UINT type, UINT id, const char* szBytes) { Add(type, id, std::string(szBytes)); }
  void AddString(UINT id, std::string text);
  void SetCursorHotSpot(UINT id, POINT hotSpot);

  HRESMODULE Handle() { return this; }

  bool FindResource(UINT type, UINT id, const BYTE** data, UINT* size) override;
  const char* FindString(UINT id) override;
  bool GetCursorHotSpot(UINT id, POINT* hotSpot) override;

 private:
  HRESMODULE m_hPrevious;
  std::map<std::pair<UINT, UINT>, std::string> m_resources;
  std::map<UINT, std::string> m_strings;
  std::map<UINT, POINT> m_hotSpots;
};

}  // namespace pvtest
