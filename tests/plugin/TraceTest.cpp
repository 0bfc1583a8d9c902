// The plug-in's trace points reach the tracing library only while the module's flag is on too.
#include "plugin/Parlavox.h"
#include "plugin/TEWPlugin.h"
#include "tests/support/VariantText.h"
#include "tewdbug/dbug_testing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Sends the library's output to a file named after the process. The environment variable, the
// library's state and the module's flag are shared by the whole process, so TearDown puts each of
// them back.
class TraceTest : public testing::Test {
 protected:
  void SetUp() override {
    m_bFlagBefore = IsDiscussTraceOn();
    m_path = fs::temp_directory_path() / ("parlavox-trace-" + std::to_string(::getpid()));
    // A file left from an earlier run would otherwise be read as this test's output.
    fs::remove(m_path);
    ::setenv("TEWDBUG", m_path.c_str(), 1);
    // The library takes its settings from the environment here, so the variable must be set first.
    _db_init_from_env_();
  }
  void TearDown() override {
    ::unsetenv("TEWDBUG");
    _db_init_from_env_();
    g_bDiscussTraceFlag = m_bFlagBefore;
    fs::remove(m_path);
  }
  // A file that was never created gives an empty string, as the second test may need.
  std::string Trace() const {
    std::ifstream in(m_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_path;
  bool m_bFlagBefore = false;
};

TEST_F(TraceTest, CreateDiscussTracesItsEntryAndTheGuid) {
  // The library itself must be on, or missing text would say nothing about the plug-in.
  ASSERT_NE(_db_on_, 0);
  g_bDiscussTraceFlag = true;
  CTEWPlugin* pPlugin = new CTEWPlugin;
  pvtest::CTestVariant id("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4");
  ASSERT_NE(pPlugin->CreateDiscuss(&id), nullptr);
  pPlugin->ExternalRelease();
  const std::string text = Trace();
  EXPECT_NE(text.find("Discuss >CTEWPlugin::CreateDiscuss ("), std::string::npos) << text;
  EXPECT_NE(text.find("DISCUSS GUID:"), std::string::npos) << text;
  // The GUID is traced without the ".0.4" of the identifier.
  EXPECT_NE(text.find("GUID: {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), std::string::npos) << text;
  EXPECT_NE(text.find("Discuss <CTEWPlugin::CreateDiscuss ("), std::string::npos) << text;
}

TEST_F(TraceTest, NothingIsWrittenWhileTheModuleFlagIsOff) {
  // SetUp has switched the library on, so only this flag can keep the file empty.
  g_bDiscussTraceFlag = false;
  CTEWPlugin* pPlugin = new CTEWPlugin;
  pvtest::CTestVariant id("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  ASSERT_NE(pPlugin->CreateDiscuss(&id), nullptr);
  pPlugin->ExternalRelease();
  EXPECT_EQ(Trace(), "");
}

}  // namespace
