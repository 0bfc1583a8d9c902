#include "platform/richedit/ole/OleObjects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, BlockLivesFromAllocToFree) {
  HGLOBAL hMem = GlobalAlloc(GHND, 16);
  ASSERT_NE(nullptr, hMem);
  EXPECT_EQ(16u, GlobalSize(hMem));
  auto* pBytes = static_cast<unsigned char*>(GlobalLock(hMem));
  ASSERT_NE(nullptr, pBytes);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(0, pBytes[i]);  // zeroed
  std::memcpy(pBytes, "0123456789abcdef", 16);
  EXPECT_EQ(pBytes, GlobalLock(hMem));  // the same block, locked twice
  EXPECT_TRUE(GlobalUnlock(hMem));      // still locked once
  EXPECT_FALSE(GlobalUnlock(hMem));     // now unlocked
  EXPECT_EQ(nullptr, GlobalFree(hMem));
}

TEST(GlobalMemory, MisuseIsRefused) {
  EXPECT_EQ(nullptr, GlobalAlloc(GHND, kMaxGlobalBytes + 1));
  EXPECT_EQ(nullptr, GlobalLock(nullptr));
  EXPECT_EQ(0u, GlobalSize(nullptr));

  HGLOBAL hMem = GlobalAlloc(GHND, 4);
  ASSERT_NE(nullptr, hMem);
  EXPECT_FALSE(GlobalUnlock(hMem));  // never locked
  // A locked block is not freed under its user's feet.
  ASSERT_NE(nullptr, GlobalLock(hMem));
  EXPECT_EQ(hMem, GlobalFree(hMem));
  EXPECT_EQ(4u, GlobalSize(hMem));
  GlobalUnlock(hMem);
  EXPECT_EQ(nullptr, GlobalFree(hMem));
  // Freed: every use of the handle is refused, a second free too.
  EXPECT_EQ(nullptr, GlobalLock(hMem));
  EXPECT_EQ(0u, GlobalSize(hMem));
  EXPECT_FALSE(GlobalUnlock(hMem));
  EXPECT_EQ(hMem, GlobalFree(hMem));
  // A handle nobody gave out (an address, say) is refused as well.
  int nLocal = 0;
  EXPECT_EQ(nullptr, GlobalLock(&nLocal));
  EXPECT_EQ(static_cast<HGLOBAL>(&nLocal), GlobalFree(&nLocal));
}

TEST(GlobalMemory, EmptyBlockStillLocks) {
  HGLOBAL hMem = GlobalAlloc(GHND, 0);
  ASSERT_NE(nullptr, hMem);
  EXPECT_EQ(0u, GlobalSize(hMem));
  EXPECT_NE(nullptr, GlobalLock(hMem));
  GlobalUnlock(hMem);
  GlobalFree(hMem);
}

TEST(ClipboardFormats, OneNumberPerNameWithoutRegardToCase) {
  const UINT nRtf = RegisterClipboardFormat(CF_RTF);
  EXPECT_GE(nRtf, 0xC000u);
  EXPECT_EQ(nRtf, RegisterClipboardFormat("rich text FORMAT"));
  EXPECT_NE(nRtf, RegisterClipboardFormat(CFSTR_SHELLIDLIST));
  EXPECT_EQ(0u, RegisterClipboardFormat(""));
  EXPECT_EQ(0u, RegisterClipboardFormat(nullptr));
}

TEST(StgMedium, ReleaseFreesTheBlockOrReleasesTheLender) {
  STGMEDIUM medium{TYMED_HGLOBAL, GlobalAlloc(GHND, 8), nullptr};
  HGLOBAL hMem = medium.hGlobal;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(nullptr, medium.hGlobal);
  EXPECT_EQ(0u, GlobalSize(hMem));  // freed
  ReleaseStgMedium(nullptr);        // harmless

  // A medium lent by someone: they free it when released; the block is theirs.
  struct CLender final : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++nRefs; }
    ULONG Release() override { return --nRefs; }
    ULONG nRefs = 2;  // one of them the medium's
  } lender;
  HGLOBAL hLent = GlobalAlloc(GHND, 8);
  STGMEDIUM lent{TYMED_HGLOBAL, hLent, &lender};
  ReleaseStgMedium(&lent);
  EXPECT_EQ(1u, lender.nRefs);
  EXPECT_EQ(nullptr, lent.pUnkForRelease);
  EXPECT_EQ(8u, GlobalSize(hLent));  // not freed by the receiver
  GlobalFree(hLent);
}

TEST(StgCreateDocfile, OnlyTemporaryStoragesInMemory) {
  IStorage* pStorage = reinterpret_cast<IStorage*>(1);
  EXPECT_EQ(
      STG_E_INVALIDNAME,
      StgCreateDocfile(u"/tmp/file.stg", STGM_READWRITE | STGM_DELETEONRELEASE, 0, &pStorage));
  EXPECT_EQ(nullptr, pStorage);
  EXPECT_EQ(STG_E_INVALIDFLAG, StgCreateDocfile(nullptr, STGM_READWRITE, 0, &pStorage));
  EXPECT_EQ(E_POINTER, StgCreateDocfile(nullptr, STGM_DELETEONRELEASE, 0, nullptr));
  ASSERT_EQ(S_OK, StgCreateDocfile(nullptr,
                                   STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE |
                                       STGM_CREATE | STGM_DELETEONRELEASE,
                                   0, &pStorage));
  ASSERT_NE(nullptr, pStorage);
  EXPECT_EQ(S_OK, pStorage->Commit(0));
  EXPECT_EQ(S_OK, pStorage->Revert());
  EXPECT_EQ(0u, pStorage->Release());
}

}  // namespace
