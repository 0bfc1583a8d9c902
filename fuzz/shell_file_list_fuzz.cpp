// Fuzzes the desktop's file lists: the input's first byte picks the reader. A block is decoded
// as it stands; a URI list or the file manager's copied files are parsed, encoded, and the block
// decoded again, which must succeed with every item the encoder kept. Any crash, leak, hang,
// undefined behaviour or refused block of our own is a bug.
#include "platform/richedit/ole/ShellFileList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  const char* pText = reinterpret_cast<const char*>(data + 1);
  const size_t nText = size - 1;
  if (mode == 0) {
    CShellFileList list;
    if (DecodeShellFileList(data + 1, nText, &list) &&
        (static_cast<uint32_t>(list.itemBytes.size()) > kMaxShellFileItems ||
         list.items.size() != list.itemBytes.size()))
      std::abort();
    return 0;
  }
  const QByteArray text(pText, static_cast<qsizetype>(nText));
  const QList<QUrl> urls = mode == 1 ? ParseUriList(text) : ParseGnomeCopiedFiles(text);
  const QByteArray block = EncodeShellFileList(urls);
  if (block.isEmpty()) return 0;
  CShellFileList list;
  if (!DecodeShellFileList(block.constData(), static_cast<size_t>(block.size()), &list))
    std::abort();  // a block we wrote ourselves must read back
  if (list.itemBytes.isEmpty() || list.itemBytes.size() > urls.size()) std::abort();
  if (list.items.size() != list.itemBytes.size() || !list.folderBytes.startsWith('/')) std::abort();
  return 0;
}
