// Little-endian integers in byte buffers, as the binary formats inside RTF store them (bitmap
// headers, OLE objects). Callers check that the bytes are there.
#pragma once

#include <cstdint>

namespace rtf {

inline uint16_t ReadLe16(const char* pBytes) {
  return static_cast<uint16_t>(static_cast<uint8_t>(pBytes[0]) |
                               (static_cast<uint8_t>(pBytes[1]) << 8));
}

inline uint32_t ReadLe32(const char* pBytes) {
  uint32_t nValue = 0;
  for (int i = 3; i >= 0; --i) nValue = (nValue << 8) | static_cast<uint8_t>(pBytes[i]);
  return nValue;
}

// Appends to a std::string or a QByteArray.
template <typename Bytes>
void AppendLe16(Bytes* pOut, uint16_t nValue) {
  const char bytes[2] = {static_cast<char>(nValue & 0xff), static_cast<char>(nValue >> 8)};
  pOut->append(bytes, 2);
}

template <typename Bytes>
void AppendLe32(Bytes* pOut, uint32_t nValue) {
  char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((nValue >> (8 * i)) & 0xff);
  pOut->append(bytes, 4);
}

}  // namespace rtf
