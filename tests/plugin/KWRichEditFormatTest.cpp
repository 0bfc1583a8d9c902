// The editor's character and paragraph operations: the bold toggle and its check state, the
// text colour, the font dialog, and the wait cursor around every change of format.
#include "tests/plugin/KWRichEditFixture.h"

#include <cstring>

namespace {

using pvtest::KWRichEditTest;

// A command's state as an update handler leaves it.
class CCheckRecorder : public CCmdUI {
 public:
  void SetCheck(int nCheck) override { m_nCheck = nCheck; }
  // -1 is none of the states 0, 1 and 2, so a handler that never calls SetCheck fails the
  // comparison.
  int m_nCheck = -1;
};

class KWRichEditFormatTest : public KWRichEditTest {
 protected:
  void SetUp() override {
    KWRichEditTest::SetUp();
    // "plain" fills positions 0 to 5 and "bold" 6 to 10, end excluded; the ranges in these tests
    // rest on that.
    m_host.SetText("plain bold");
  }
  // The mask names the attributes to change and the effects give their new values; an attribute
  // outside the mask keeps its state. The selection stays on the range, so callers select again
  // afterwards.
  void Apply(long nStart, long nEnd, DWORD dwMask, DWORD dwEffects) {
    Edit().SetSel(nStart, nEnd);
    CHARFORMAT cf{};
    cf.cbSize = sizeof(CHARFORMAT);
    cf.dwMask = dwMask;
    cf.dwEffects = dwEffects;
    Edit().SetSelectionCharFormat(cf);
  }
  // In the returned mask a set bit means the attribute is the same over the whole range, and a
  // clear bit that it is mixed. An effect bit therefore says something only together with its mask
  // bit. Reading moves the selection too.
  CHARFORMAT Read(long nStart, long nEnd) {
    Edit().SetSel(nStart, nEnd);
    CHARFORMAT cf{};
    cf.cbSize = sizeof(CHARFORMAT);
    Edit().GetSelectionCharFormat(cf);
    return cf;
  }
};

TEST_F(KWRichEditFormatTest, BoldOnAMixedSelectionBoldsAllThenNone) {
  Apply(6, 10, CFM_BOLD, CFE_BOLD);
  Apply(0, 3, CFM_ITALIC, CFE_ITALIC);  // another attribute, mixed too

  Edit().SetSel(0, 10);
  // Bold covers only 6 to 10, so the selection is mixed and the toggle must turn bold on for all
  // of it.
  Edit().OnCharEffect(CFM_BOLD, CFE_BOLD);
  CHARFORMAT cf = Read(0, 10);
  EXPECT_TRUE(cf.dwMask & CFM_BOLD);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  EXPECT_FALSE(cf.dwMask & CFM_ITALIC) << "only the bold attribute may change";

  Edit().SetSel(0, 10);
  // Now the selection is bold throughout, so the same command takes bold off.
  Edit().OnCharEffect(CFM_BOLD, CFE_BOLD);
  cf = Read(0, 10);
  EXPECT_TRUE(cf.dwMask & CFM_BOLD);
  EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
  // The italic of the first three characters has outlived both toggles.
  EXPECT_TRUE(Read(0, 3).dwEffects & CFE_ITALIC);
}

TEST_F(KWRichEditFormatTest, CheckStateIsIndeterminateOnlyForAMixedSelection) {
  Apply(6, 10, CFM_BOLD, CFE_BOLD);
  const struct {
    long nStart, nEnd;
    // 0 is off, 1 on and 2 mixed. The range 4 to 7 holds two plain characters and the first bold
    // one, so it gives 2.
    int nCheck;
  } cases[] = {{0, 5, 0}, {6, 10, 1}, {0, 10, 2}, {4, 7, 2}};
  for (const auto& c : cases) {
    Edit().SetSel(c.nStart, c.nEnd);
    CCheckRecorder state;
    Edit().OnUpdateCharEffect(&state, CFM_BOLD, CFE_BOLD);
    EXPECT_EQ(state.m_nCheck, c.nCheck) << c.nStart << ".." << c.nEnd;
  }
}

// The chosen colour shows even where the text followed the automatic colour, and nothing else
// about the text changes.
TEST_F(KWRichEditFormatTest, ColourReplacesTheAutomaticColour) {
  Apply(0, 10, CFM_COLOR | CFM_BOLD, CFE_AUTOCOLOR | CFE_BOLD);
  ASSERT_TRUE(Read(0, 10).dwEffects & CFE_AUTOCOLOR);

  Edit().SetSel(0, 10);
  // A rich edit control ignores crTextColor while CFE_AUTOCOLOR is set, so setting a colour must
  // also clear that effect.
  Edit().SetTextColor(RGB(200, 10, 20));

  const CHARFORMAT cf = Read(0, 10);
  EXPECT_TRUE(cf.dwMask & CFM_COLOR);
  EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
  EXPECT_EQ(cf.crTextColor, RGB(200, 10, 20));
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
}

TEST_F(KWRichEditFormatTest, FontDialogOffersTheSelectionsFontWithinNineToTwentyFour) {
  Edit().SetSel(0, 5);
  CHARFORMAT before = Read(0, 5);
  Edit().SetSel(0, 5);
  // No answer has been queued, so the recording services treat the dialog as cancelled.
  Edit().SendMessage(WM_COMMAND, CKWRichEdit::ID_FORMAT_FONT);

  ASSERT_EQ(m_services.FontRequests().size(), 1u);
  const FontDialogRecord& request = m_services.FontRequests()[0];
  EXPECT_EQ(request.dwFlags, CF_SCREENFONTS | CF_PRINTERFONTS | CF_NOVECTORFONTS | CF_LIMITSIZE);
  EXPECT_EQ(request.nSizeMin, 9);
  EXPECT_EQ(request.nSizeMax, 24);
  EXPECT_EQ(request.szFaceName, before.szFaceName);
  EXPECT_EQ(request.yHeight, before.yHeight);
  // Cancelled: the text is as it was.
  const CHARFORMAT after = Read(0, 5);
  // Comparing the whole structure covers mask, effects, height, colour and face name at once.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof(CHARFORMAT)), 0);
  EXPECT_EQ(m_services.WaitCursorDepth(), 0);
}

TEST_F(KWRichEditFormatTest, ConfirmedFontIsAppliedToTheSelection) {
  FontDialogRecord answer;
  answer.szFaceName = "Liberation Serif";
  // Heights are in twips, twenty to a point: 360 is 18 points, within the dialog's limits of 9 and
  // 24.
  answer.yHeight = 360;
  // The dialog has its own effect flags; the check for CFE_BOLD below shows that this one is
  // translated.
  answer.dwEffects = FONT_EFFECT_BOLD;
  answer.bCharSet = 1;
  // The answer must be queued before OnFormatFont, which asks for it during the call.
  m_services.QueueFontAnswer(answer);

  Edit().SetSel(0, 5);
  Edit().OnFormatFont();

  const CHARFORMAT cf = Read(0, 5);
  EXPECT_STREQ(cf.szFaceName, "Liberation Serif");
  EXPECT_EQ(cf.yHeight, 360);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  const CHARFORMAT rest = Read(6, 10);  // outside the selection nothing changed
  EXPECT_NE(rest.yHeight, 360);
  EXPECT_FALSE(rest.dwEffects & CFE_BOLD);
}

TEST_F(KWRichEditFormatTest, EveryFormatChangeRemovesItsWaitCursor) {
  Edit().SetSel(0, 5);
  CHARFORMAT cf{};
  cf.cbSize = sizeof(CHARFORMAT);
  cf.dwMask = CFM_UNDERLINE;
  cf.dwEffects = CFE_UNDERLINE;
  Edit().SetCharFormat(cf);
  EXPECT_EQ(m_services.WaitCursorDepth(), 0);

  PARAFORMAT pf{};
  pf.cbSize = sizeof(PARAFORMAT);
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_CENTER;
  EXPECT_TRUE(Edit().SetParaFormat(pf));
  EXPECT_EQ(m_services.WaitCursorDepth(), 0);
  EXPECT_EQ(Edit().GetParaFormatSelection().wAlignment, PFA_CENTER);

  // A depth of 0 would also hold if no wait cursor had ever been shown. Two calls, one for the
  // character and one for the paragraph format, prove that each change had its own.
  EXPECT_EQ(CountCalls("BeginWaitCursor()"), 2);
  EXPECT_EQ(CountCalls("EndWaitCursor()"), 2);
  EXPECT_TRUE(Read(0, 5).dwEffects & CFE_UNDERLINE);
}

// ---- the callback's identity and its answers that depend on the editor

TEST_F(KWRichEditTest, CallbackAnswersForItselfOnlyAndSharesTheEditorsCount) {
  IUnknown* pCallback = Edit().GetInterface(IID_IRichEditOleCallback);
  ASSERT_NE(pCallback, nullptr);
  void* pv = nullptr;
  ASSERT_EQ(pCallback->QueryInterface(IID_IUnknown, &pv), S_OK);
  // COM identity: asking for IUnknown must give back the same pointer, here the callback and not
  // the editor.
  EXPECT_EQ(pv, pCallback);
  // Gives back the reference QueryInterface added, so the counts compared below are not shifted.
  static_cast<IUnknown*>(pv)->Release();
  const IID refused[] = {IID_IOleObject, IID_IDataObject, IID_IRichEditOle, IID_IStorage};
  for (const IID& iid : refused) {
    // A non-null start value shows that a refusal also clears the output pointer.
    pv = reinterpret_cast<void*>(1);
    EXPECT_EQ(pCallback->QueryInterface(iid, &pv), E_NOINTERFACE);
    EXPECT_EQ(pv, nullptr);
  }
  // Counts are compared with this starting value, since the control may hold references of its
  // own.
  const ULONG nBefore = Edit().RefCount();
  pCallback->AddRef();
  EXPECT_EQ(Edit().RefCount(), nBefore + 1);
  pCallback->Release();
  EXPECT_EQ(Edit().RefCount(), nBefore);
}

TEST_F(KWRichEditTest, CallbackShowsContainerUiOnlyForAShowOnlyEditorAndGivesStorages) {
  auto* pCallback =
      static_cast<IRichEditOleCallback*>(Edit().GetInterface(IID_IRichEditOleCallback));
  ASSERT_NE(pCallback, nullptr);
  EXPECT_EQ(pCallback->ShowContainerUI(TRUE), E_NOTIMPL);
  // The same callback answers differently from here on, so it consults the editor's state at each
  // call.
  Edit().SetShowOnly(true);
  EXPECT_EQ(pCallback->ShowContainerUI(TRUE), S_OK);

  ComPtr<IStorage> pStorage;
  ASSERT_EQ(pCallback->GetNewStorage(pStorage.Put()), S_OK);
  EXPECT_TRUE(pStorage);
  EXPECT_EQ(pCallback->GetInPlaceContext(nullptr, nullptr, nullptr), E_NOTIMPL);
}

}  // namespace
