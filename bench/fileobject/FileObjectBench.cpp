// An attached file's bytes on their way into the file object: the \objdata bytes the RTF reader
// decoded, handed to the object's IPersistRtf::Load as the rich edit control's object factory
// hands them, against one plain copy of the same bytes in the same run (the copy the object
// keeps, which no way in can avoid).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "host/fileobject/FileObject.h"
#include "platform/richedit/rtf/OlePackage.h"

namespace {

// A package of a file of n bytes, as a received document carries it.
std::string PackageOf(std::size_t n) {
  std::string data(n, '\0');
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i * 131 + (i >> 9));
  return rtf::WritePackageObject(
      rtf::MakeFilePackage(u"季度报告.pdf", u"/home/user/季度报告.pdf", std::move(data)));
}

void BM_LoadAttachedFile(benchmark::State& state) {
  const std::string bytes = PackageOf(static_cast<std::size_t>(state.range(0)));
  CFileObject* pObject = new CFileObject;
  auto* pPersist = static_cast<IPersistRtf*>(pObject->GetInterface(IID_IPersistRtf));
  for (auto _ : state) {
    DWORD dwAspect = 0;
    const HRESULT hr = pPersist->Load(reinterpret_cast<const BYTE*>(bytes.data()),
                                      static_cast<ULONG>(bytes.size()), &dwAspect);
    if (hr != S_OK) state.SkipWithError("the package did not load");
    benchmark::DoNotOptimize(pObject->Bytes().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  pObject->ExternalRelease();
}

void BM_BaselineCopyBytes(benchmark::State& state) {
  const std::string bytes = PackageOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string copy(bytes);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_LoadAttachedFile)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineCopyBytes)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
