// The zip engine: Zip and UnZip on libzip. A module of its own that the zip library loads the
// first time a file is zipped or unzipped (TewZip.cpp), so that libzip and what it needs
// (libcrypto, libbz2) are not loaded by every program that starts with the zip library.
#include "tewzip/ZipEngine_p.h"

#include "tewzip/TempFile_p.h"
#include "tewzip/TewZip.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

std::string FileNameOf(const std::string& szPath) {
  const std::size_t nSlash = szPath.rfind('/');
  return nSlash == std::string::npos ? szPath : szPath.substr(nSlash + 1);
}

// What a libzip error means for the caller of UnZip, who has opened the archive as a regular file
// already.
int ArchiveErrorCode(int nZipError) {
  switch (nZipError) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_TELL:
      return TEWZIP_E_SOURCE;
    // libzip seeks where the archive's own offsets and sizes point; in a regular file only a
    // position no file can have (past 2^63 bytes) fails, so the archive claims the impossible.
    case ZIP_ER_SEEK:
      return TEWZIP_E_CORRUPT;
    case ZIP_ER_NOZIP:
      return TEWZIP_E_NOT_ZIP;
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
      return TEWZIP_E_ENCRYPTED;
    case ZIP_ER_MEMORY:
    case ZIP_ER_INTERNAL:
      return TEWZIP_E_INTERNAL;
    default:  // inconsistent, CRC, zlib, premature end, unsupported method, multi-disk, ...
      return TEWZIP_E_CORRUPT;
  }
}

// What a libzip error while writing an archive means for the caller of Zip.
int WriteErrorCode(int nZipError) {
  switch (nZipError) {
    case ZIP_ER_READ:
      return TEWZIP_E_SOURCE;
    case ZIP_ER_MEMORY:
    case ZIP_ER_INTERNAL:
    case ZIP_ER_ZLIB:
    case ZIP_ER_INVAL:
      return TEWZIP_E_INTERNAL;
    default:  // temporary file, write, rename, close, seek
      return TEWZIP_E_DESTINATION;
  }
}

// Whether the entry holds a file's content. A folder's entry is named with a trailing '/'; the
// attributes of an entry made on a Unix system also give its type, a folder or a link (whose
// content is the path it points to) among them.
bool IsFileEntry(zip_t* pArchive, const zip_stat_t& stat) {
  if ((stat.valid & ZIP_STAT_NAME) && stat.name != nullptr) {
    const std::size_t nLength = std::strlen(stat.name);
    if (nLength > 0 && stat.name[nLength - 1] == '/') return false;
  }
  zip_uint8_t nSystem = 0;
  zip_uint32_t nAttributes = 0;
  if (zip_file_get_external_attributes(pArchive, 0, 0, &nSystem, &nAttributes) != 0 ||
      nSystem != ZIP_OPSYS_UNIX)
    return true;
  const mode_t nType = (nAttributes >> 16) & S_IFMT;
  return nType == 0 || nType == S_IFREG;
}

struct CArchiveCloser {
  void operator()(zip_t* pArchive) const { zip_discard(pArchive); }
};
using ArchivePtr = std::unique_ptr<zip_t, CArchiveCloser>;

struct CEntryCloser {
  void operator()(zip_file_t* pFile) const { zip_fclose(pFile); }
};
using EntryPtr = std::unique_ptr<zip_file_t, CEntryCloser>;

}  // namespace

// The paths are not empty: the zip library has checked them.
TEWZIP_ENGINE_API int TewZipEngineZip(const char* source, const char* destination) {

  // The source is opened here, not by libzip when the archive is written, so that a missing or
  // odd source is told apart from a destination that cannot be written.
  const int fd = TewOpenRegularFile(source);
  if (fd < 0) return TEWZIP_E_SOURCE;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    return TEWZIP_E_SOURCE;
  }
  if (static_cast<unsigned long long>(info.st_size) > TEWZIP_MAX_ENTRY_BYTES) {
    close(fd);
    return TEWZIP_E_TOO_LARGE;
  }
  FILE* pSourceFile = fdopen(fd, "rb");
  if (pSourceFile == nullptr) {
    close(fd);
    return TEWZIP_E_INTERNAL;
  }

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* pSource = zip_source_filep_create(pSourceFile, 0, -1, &error);
  if (pSource == nullptr) {  // libzip closes the file only once the source exists
    fclose(pSourceFile);
    zip_error_fini(&error);
    return TEWZIP_E_INTERNAL;
  }

  // libzip writes the archive to a temporary file beside the destination and renames it into
  // place when it is closed; until then an existing destination is left as it is.
  int nOpenError = 0;
  ArchivePtr pArchive(zip_open(destination, ZIP_CREATE | ZIP_TRUNCATE, &nOpenError));
  if (!pArchive) {
    zip_source_free(pSource);
    zip_error_fini(&error);
    return TEWZIP_E_DESTINATION;
  }
  const std::string szEntry = FileNameOf(source);
  const zip_int64_t nIndex = zip_file_add(pArchive.get(), szEntry.c_str(), pSource, 0);
  if (nIndex < 0) {
    zip_source_free(pSource);
    zip_error_fini(&error);
    return TEWZIP_E_INTERNAL;
  }
  zip_error_fini(&error);
  if (zip_set_file_compression(pArchive.get(), static_cast<zip_uint64_t>(nIndex), ZIP_CM_DEFLATE,
                               0) != 0)
    return TEWZIP_E_INTERNAL;
  if (zip_close(pArchive.get()) != 0)
    return WriteErrorCode(zip_error_code_zip(zip_get_error(pArchive.get())));
  pArchive.release();  // closed: nothing left to discard
  return TEWZIP_OK;
}

TEWZIP_ENGINE_API int TewZipEngineUnZip(const char* archive, const char* target) {

  // Only a regular file is an archive: a pipe or device named by a received item must neither
  // block the caller nor be read without end.
  const int fd = TewOpenRegularFile(archive);
  if (fd < 0) return TEWZIP_E_SOURCE;
  int nOpenError = 0;
  ArchivePtr pArchive(zip_fdopen(fd, ZIP_CHECKCONS, &nOpenError));  // read only; owns fd
  if (!pArchive) {
    close(fd);
    return ArchiveErrorCode(nOpenError);
  }
  if (zip_get_num_entries(pArchive.get(), 0) != 1) return TEWZIP_E_ENTRY_COUNT;

  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(pArchive.get(), 0, 0, &stat) != 0)
    return ArchiveErrorCode(zip_error_code_zip(zip_get_error(pArchive.get())));
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
    return TEWZIP_E_ENCRYPTED;
  if (!IsFileEntry(pArchive.get(), stat)) return TEWZIP_E_NOT_FILE;
  const bool bSizeKnown = (stat.valid & ZIP_STAT_SIZE) != 0;
  if (bSizeKnown && stat.size > TEWZIP_MAX_ENTRY_BYTES) return TEWZIP_E_TOO_LARGE;

  EntryPtr pEntry(zip_fopen_index(pArchive.get(), 0, 0));
  if (!pEntry) return ArchiveErrorCode(zip_error_code_zip(zip_get_error(pArchive.get())));

  // The target is created only now that the archive looks readable; it is still written to a
  // temporary file, because the content may yet prove damaged.
  tewzip::CTempFile output;
  if (!output.Create(target)) return TEWZIP_E_DESTINATION;

  // The declared size is only a claim: the bytes are counted as they come, and inflating stops
  // as soon as they pass the declared size or the cap.
  std::vector<char> chunk(kChunkBytes);
  zip_uint64_t nTotal = 0;
  for (;;) {
    const zip_int64_t nRead = zip_fread(pEntry.get(), chunk.data(), chunk.size());
    if (nRead < 0) return ArchiveErrorCode(zip_error_code_zip(zip_file_get_error(pEntry.get())));
    if (nRead == 0) break;
    nTotal += static_cast<zip_uint64_t>(nRead);
    if (nTotal > TEWZIP_MAX_ENTRY_BYTES) return TEWZIP_E_TOO_LARGE;
    if (bSizeKnown && nTotal > stat.size) return TEWZIP_E_CORRUPT;
    if (!output.Write(chunk.data(), static_cast<std::size_t>(nRead))) return TEWZIP_E_DESTINATION;
  }
  if (bSizeKnown && nTotal != stat.size) return TEWZIP_E_CORRUPT;
  pEntry.reset();
  if (!output.Commit()) return TEWZIP_E_DESTINATION;
  return TEWZIP_OK;
}
