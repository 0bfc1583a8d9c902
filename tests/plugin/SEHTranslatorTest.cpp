// The guard around calls that disconnect sinks from host objects.
#include "plugin/SEHTranslator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(SEHTranslatorTest, RunsTheCallAndDropsWhatItThrows) {
  int nRuns = 0;
  EXPECT_TRUE(SEHTranslator::Guard([&] { ++nRuns; }));
  EXPECT_FALSE(SEHTranslator::Guard([&] {
    ++nRuns;
    throw CSEHException(0xC0000005u);
  }));
  EXPECT_FALSE(SEHTranslator::Guard([&] {
    ++nRuns;
    throw std::runtime_error("framework error");
  }));
  EXPECT_FALSE(SEHTranslator::Guard([&] {
    ++nRuns;
    // An int has no std::exception base, so a handler for that type alone would let it escape.
    throw 42;
  }));
  // One run for each of the four calls, throwing or not: none is skipped or retried.
  EXPECT_EQ(nRuns, 4);
}

TEST(SEHTranslatorTest, TheExceptionCarriesItsCode) {
  try {
    throw CSEHException(0xC0000005u);
  } catch (const std::exception& e) {
    // A fatal assertion, so the test returns before the static_cast could treat another exception
    // type as CSEHException.
    ASSERT_NE(dynamic_cast<const CSEHException*>(&e), nullptr);
    EXPECT_EQ(static_cast<const CSEHException&>(e).GetSeCode(), 0xC0000005u);
  }
}

}  // namespace
