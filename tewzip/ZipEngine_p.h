// Between the zip library and its engine module (ZipEngine.cpp, libtewzipengine.so): the file
// name of the module and its two entry points, which do what Zip and UnZip promise.
#pragma once

#define TEWZIP_ENGINE_API extern "C" __attribute__((visibility("default")))

namespace tewzip {
// Looked for in the folder of the zip library itself, where the build and an install put it.
inline constexpr const char kEngineFileName[] = "libtewzipengine.so";
inline constexpr const char kEngineZip[] = "TewZipEngineZip";
inline constexpr const char kEngineUnZip[] = "TewZipEngineUnZip";
using PfnEngineCall = int (*)(const char*, const char*);
}  // namespace tewzip

TEWZIP_ENGINE_API int TewZipEngineZip(const char* source, const char* destination);
TEWZIP_ENGINE_API int TewZipEngineUnZip(const char* archive, const char* target);
