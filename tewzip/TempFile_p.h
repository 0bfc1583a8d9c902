// A temporary file beside a destination, renamed over it once it is complete. Until Commit the
// destination is untouched; a temporary file that is not committed is removed.
#pragma once

#include <string>

namespace tewzip {

class CTempFile {
 public:
  CTempFile() = default;
  CTempFile(const CTempFile&) = delete;
  CTempFile& operator=(const CTempFile&) = delete;
  ~CTempFile();

  // Creates the temporary file in the folder of szDestination, with the permissions of the file
  // it will replace, or else 0666 less the umask. False when the folder does not exist or cannot
  // be written.
  bool Create(const std::string& szDestination);
  // Writes all of the bytes; false on a write error.
  bool Write(const void* pData, std::size_t nBytes);
  // Flushes and closes the file and renames it over the destination. False when any of it
  // fails; the temporary file is then gone and the destination as it was.
  bool Commit();

 private:
  void Discard();

  int m_fd = -1;
  std::string m_szTempPath;
  std::string m_szDestination;
};

}  // namespace tewzip
