// Writes a QTextDocument, or a range of it, as RTF 1.x that other readers understand: font and
// colour tables, character and paragraph formats, pictures as PNG, embedded objects through the
// registered factories, links as HYPERLINK fields. The output is plain ASCII (everything else is
// \uN with a '?' for readers without Unicode; object data as \bin only when asked) and goes to a
// sink in chunks.
#pragma once

#include <QTextCursor>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class QTextDocument;

namespace rtf {

class CRtfObjectFactories;

// Receives the output a chunk at a time; returning false stops the stream.
using RtfSink = std::function<bool(std::string_view chunk)>;

struct CRtfWriteOptions {
  const CRtfObjectFactories* pFactories = nullptr;
  std::size_t nChunkSize = 4096;
  // Receives the number of objects that no factory could save; each is written as a placeholder
  // picture so that its place survives.
  int* pUnsavedObjects = nullptr;
  // An embedded object's data as \binN and its raw bytes instead of hex text: half the size,
  // no longer plain ASCII. For files the RTF reader reads back (it has always read \bin in an
  // object), not for text another program takes from the clipboard.
  bool bBinaryObjectData = false;
};

// False when the sink stopped the stream.
bool WriteRtf(const QTextDocument& document, const RtfSink& sink,
              const CRtfWriteOptions& options = {});
// The cursor's selection; a cursor without a selection writes an empty document.
bool WriteRtf(const QTextCursor& range, const RtfSink& sink, const CRtfWriteOptions& options = {});

std::string WriteRtfToString(const QTextDocument& document, const CRtfWriteOptions& options = {});

}  // namespace rtf
