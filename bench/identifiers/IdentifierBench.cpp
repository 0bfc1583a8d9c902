// Identifier lists: reading texts into identifiers, writing them back as texts, and taking and
// giving the packed block, against a plain copy of the same block's bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "identifiers/IdentifierList.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace {

VARIANT TextValue(const char16_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

// 1000 identifier texts of the kinds the system exchanges: users, discussions, long texts.
VARIANT TextArray1000() {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 1000);
  BSTR* texts = nullptr;
  SafeArrayAccessData(psa, reinterpret_cast<void**>(&texts));
  for (int i = 0; i < 1000; ++i) {
    std::u16string text;
    if (i % 3 == 0) {
      for (char c : std::to_string(10000 + i) + ".0.1") text.push_back(static_cast<char16_t>(c));
    } else if (i % 3 == 1) {
      text = u"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.0.4";
    } else {
      text = u"someone@example.org.0.10";
    }
    texts[i] = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  SafeArrayUnaccessData(psa);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = psa;
  return v;
}

// A block of exactly 1024 bytes: 71 number records and one text record of 22 bytes. Small
// records are the most work to check per byte.
std::vector<BYTE> Block1024() {
  CIdentifierList list;
  for (int i = 0; i < 71; ++i) list.AddItem(1000 + i, IdNumber, 0, 0);
  list.AddItem(u"abcde", IdText, 0, 0);
  BYTE* p = nullptr;
  int32_t n = 0;
  list.GetBuffer(&p, &n);
  return std::vector<BYTE>(p, p + n);
}

// A block of exactly 1024 bytes of four texts of 121 characters (254-byte records).
std::vector<BYTE> TextBlock1024() {
  CIdentifierList list;
  for (int i = 0; i < 4; ++i) list.AddItem(std::u16string(121, u'a'), IdText, i, 0);
  BYTE* p = nullptr;
  int32_t n = 0;
  list.GetBuffer(&p, &n);
  return std::vector<BYTE>(p, p + n);
}

void BM_AddFromVariant_OneText(benchmark::State& state) {
  VARIANT value = TextValue(u"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.0.4");
  CIdentifierList list;
  for (auto _ : state) {
    list.Reset();
    benchmark::DoNotOptimize(list.AddFromVariant(&value));
  }
  VariantClear(&value);
}
BENCHMARK(BM_AddFromVariant_OneText);

void BM_AddFromVariant_TextArray1000(benchmark::State& state) {
  VARIANT value = TextArray1000();
  CIdentifierList list;
  for (auto _ : state) {
    list.Reset();
    benchmark::DoNotOptimize(list.AddFromVariant(&value));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  VariantClear(&value);
}
BENCHMARK(BM_AddFromVariant_TextArray1000);

void BM_ToVariant_One(benchmark::State& state) {
  CIdentifierList list;
  list.AddItem(12345, IdNumber, 0, 0);
  for (auto _ : state) {
    VARIANT out;
    VariantInit(&out);
    benchmark::DoNotOptimize(list.ToVariant(&out, false));
    VariantClear(&out);
  }
}
BENCHMARK(BM_ToVariant_One);

void BM_ToVariant_Array1000(benchmark::State& state) {
  VARIANT value = TextArray1000();
  CIdentifierList list;
  list.AddFromVariant(&value);
  VariantClear(&value);
  for (auto _ : state) {
    VARIANT out;
    VariantInit(&out);
    benchmark::DoNotOptimize(list.ToVariant(&out, true));
    VariantClear(&out);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ToVariant_Array1000);

// The baseline: the same 1024 bytes copied into a fresh buffer.
void BM_PlainCopy1024(benchmark::State& state) {
  const std::vector<BYTE> block = Block1024();
  for (auto _ : state) {
    std::unique_ptr<BYTE[]> copy(new BYTE[block.size()]);
    std::memcpy(copy.get(), block.data(), block.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_PlainCopy1024);

// Loading a block: into one list again and again (as an item's setter does, so the list keeps
// its capacity), or into a new list each time (which allocates, as the plain copy does).
enum class ListUse { Kept, Fresh };
void BM_LoadBuffer1024(benchmark::State& state, std::vector<BYTE> (*makeBlock)(), ListUse use) {
  const std::vector<BYTE> block = makeBlock();
  if (block.size() != 1024) state.SkipWithError("the block is not 1024 bytes");
  const int32_t nLength = static_cast<int32_t>(block.size());
  CIdentifierList kept;
  for (auto _ : state) {
    if (use == ListUse::Kept) {
      benchmark::DoNotOptimize(kept.LoadBuffer(block.data(), nLength));
    } else {
      CIdentifierList fresh;
      benchmark::DoNotOptimize(fresh.LoadBuffer(block.data(), nLength));
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK_CAPTURE(BM_LoadBuffer1024, Numbers, Block1024, ListUse::Kept);
BENCHMARK_CAPTURE(BM_LoadBuffer1024, NumbersFreshList, Block1024, ListUse::Fresh);
// The same length in four long text records: few records to walk.
BENCHMARK_CAPTURE(BM_LoadBuffer1024, Texts, TextBlock1024, ListUse::Kept);

// Giving the block out, and a caller copying it into a buffer of its own.
void BM_GetBuffer1024_Copied(benchmark::State& state) {
  const std::vector<BYTE> block = Block1024();
  CIdentifierList list;
  list.LoadBuffer(block.data(), static_cast<int32_t>(block.size()));
  for (auto _ : state) {
    BYTE* p = nullptr;
    int32_t n = 0;
    list.GetBuffer(&p, &n);
    std::unique_ptr<BYTE[]> copy(new BYTE[static_cast<std::size_t>(n)]);
    std::memcpy(copy.get(), p, static_cast<std::size_t>(n));
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_GetBuffer1024_Copied);

}  // namespace
