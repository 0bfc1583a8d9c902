// What the RTF benchmarks share: a document read from RTF the plain way.
#pragma once

#include "platform/richedit/rtf/RtfReader.h"

#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <string>

namespace rtfbench {

inline std::unique_ptr<QTextDocument> ReadRtfDocument(const std::string& rtf) {
  auto pDocument = std::make_unique<QTextDocument>();
  QTextCursor cursor(pDocument.get());
  rtf::ReadRtf(cursor, rtf);
  return pDocument;
}

}  // namespace rtfbench
