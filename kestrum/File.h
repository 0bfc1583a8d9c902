// CFile: a file on disk opened by path, for the framework's document-style operations
// (OnInitNew, OnSave, OnLoad) and for code that reads a file in chunks.
//
// No operation throws: each reports success or the byte count it moved. A closed file reads
// and writes nothing.
#pragma once

#include "kestrum/KestrumApi.h"
#include "platform/com/ComTypes.h"

#include <cstdint>
#include <string>

class KESTRUM_API CFile {
 public:
  // Open modes; combine one access mode with the optional flags.
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    modeCreate = 0x1000,      // create the file, or truncate it when it exists
    modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's content
    shareDenyWrite = 0x0020,  // others may read but not write while it is open (advisory here)
  };

  CFile() = default;
  ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens path (system code page) with the given flags; closes a file opened before.
  BOOL Open(const char* path, UINT flags);
  // Reads up to count bytes into buffer; returns the bytes read (0 at the end or on error).
  UINT Read(void* buffer, UINT count);
  // Writes count bytes; TRUE when all were written.
  BOOL Write(const void* buffer, UINT count);
  // The file's length in bytes, or -1 when it is not open.
  int64_t GetLength() const;
  // Moves the read/write position to offset from the start; the new position, or -1.
  int64_t Seek(int64_t offset);
  void Close();

  BOOL IsOpen() const { return m_fd >= 0; }
  const std::string& GetFilePath() const { return m_strPath; }

 private:
  int m_fd = -1;
  std::string m_strPath;
};
