/* TewZip: one file in, one file out. Zip compresses a file into an archive of one entry; UnZip
 * writes the one entry of such an archive to a path the caller names. Message files travel this
 * way, so UnZip trusts nothing in the archive: the entry's own name is never used as a path, the
 * archive must hold exactly one unencrypted entry, and that a file's (not a folder or a link),
 * whose size is within TEWZIP_MAX_ENTRY_BYTES (declared and counted while inflating), and
 * libzip's consistency checks must pass.
 *
 * Both write through a temporary file in the destination's folder that is renamed into place:
 * on failure no partial file is left and an existing destination keeps its content. The file
 * written has the permission bits of the regular file it replaces, or else 0666 less the
 * process's umask, like any new file.
 *
 * Paths are zero-terminated in the system code page (UTF-8 here). Both return 0 on success and
 * one of the TEWZIP_E_* codes below otherwise.
 */
#ifndef TEWZIP_TEWZIP_H
#define TEWZIP_TEWZIP_H

#define TEWZIP_API __attribute__((visibility("default")))

/* The largest entry UnZip writes and the largest file Zip takes: far above the 10 MiB that a
 * message may attach, far below what would fill a disk. */
#define TEWZIP_MAX_ENTRY_BYTES (256ull * 1024 * 1024)

#define TEWZIP_OK 0
/* A path is null or empty. */
#define TEWZIP_E_ARGUMENT 1
/* Zip: the source cannot be opened or read, or is not a regular file. UnZip: the archive cannot
 * be opened or read. */
#define TEWZIP_E_SOURCE 2
/* The destination (its temporary file, or the rename into place) cannot be written. */
#define TEWZIP_E_DESTINATION 3
/* UnZip: the file is not a zip archive. */
#define TEWZIP_E_NOT_ZIP 4
/* UnZip: the archive is damaged: inconsistent directory or headers, offsets or sizes that point
 * outside the file, truncated or invalid compressed data, a checksum or size that does not match
 * the content, or a compression method that cannot be read. */
#define TEWZIP_E_CORRUPT 5
/* UnZip: the archive holds no entry, or more than one. */
#define TEWZIP_E_ENTRY_COUNT 6
/* UnZip: the entry declares or inflates to more than TEWZIP_MAX_ENTRY_BYTES. Zip: the source is
 * larger than that. */
#define TEWZIP_E_TOO_LARGE 7
/* UnZip: the entry is encrypted. */
#define TEWZIP_E_ENCRYPTED 8
/* libzip failed for another reason (for example out of memory). */
#define TEWZIP_E_INTERNAL 9
/* UnZip: the one entry is not a file: a folder (its name ends in '/', or its attributes say so)
 * or a symbolic link. */
#define TEWZIP_E_NOT_FILE 10

#ifdef __cplusplus
extern "C" {
#endif

/* Writes destination as an archive holding source as its one entry (deflated), the entry named
 * by the source's file name. */
TEWZIP_API int Zip(const char* source, const char* destination);

/* Writes the content of the archive's one entry to target (exactly that path). */
TEWZIP_API int UnZip(const char* archive, const char* target);

/* Opens path for reading when it names a regular file (symbolic links followed) and returns the
 * descriptor, close-on-exec, reading as usual (blocking). -1 otherwise, with errno: open's or
 * fstat's error, or EINVAL when path is null or names anything else (a folder, a pipe, a device).
 * A pipe nobody writes to is refused at once instead of waited on. Zip and UnZip open their
 * sources this way; other readers of files a user or a message names may too. */
TEWZIP_API int TewOpenRegularFile(const char* path);

#ifdef __cplusplus
}
#endif

#endif /* TEWZIP_TEWZIP_H */
