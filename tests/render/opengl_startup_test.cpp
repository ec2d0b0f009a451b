// The three outcomes of the OpenGL start-up, each in a process of its own
// (it happens once per process): GLEW fails without a context; Mesa told to
// offer OpenGL 1.5 has no shader entry points, so the user is asked about
// software rendering (answered through the headless interface's script);
// and the ordinary context goes on to load.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gl_context.h"
#include "render_fixture.h"
#include "tests/support/x_session.h"

namespace {

using namespace std::chrono_literals;
using render_test::WriteFile;

const std::string kQuestion =
    "messagebox caption=\"OpenGL Crash Detected\" text=\"OpenGL initialization problem "
    "detected. Would you like to switch to slower,\\nbut safer software-only rendering?\"\n";
const std::string kSoftwareModeSet =
    "messagebox caption=\" Message\" text=\"Software mode has been set.\\nPlease quit the 3D "
    "viewer and restart.\"\n";
const std::string kLispFile = "[Morwick/lisp]\nmorwick_ini=kalvo.ini\n";

class OpenGlStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!gl_test::SharedContext(&why)) GTEST_SKIP() << "no OpenGL context can be had: " << why;
    folder_ = MakeTemporaryFolder("render_startup");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  // Runs the probe in the test's folder with the headless interface and
  // the given script; its printed line.
  std::string Probe(const std::string& script, std::map<std::string, std::string> environment,
                    bool context = true) {
    WriteFile(folder_ + "/script", script);
    environment["ZN_UI"] = "headless";
    environment["ZN_UI_SCRIPT"] = folder_ + "/script";
    environment["ZN_UI_TRANSCRIPT"] = folder_ + "/transcript";
    environment["ZN_DEBUG_OUTPUT"] = folder_ + "/trace";
    std::vector<std::string> argv = {RENDER_SHADER_PROBE};
    if (!context) argv.push_back("--no-context");
    argv.push_back("Color1.vertexshader");
    argv.push_back("Color1.fragmentshader");
    x_session::Program probe(argv, gl_test::SharedDisplayName(), environment, folder_, folder_);
    EXPECT_TRUE(probe.Started());
    std::optional<int> status = probe.Wait(20s);
    EXPECT_EQ(status, std::optional<int>(0)) << probe.Errors();
    return probe.Output();
  }
  std::string Transcript() const { return ReadWholeFile(folder_ + "/transcript"); }
  std::string DebugOutput() const { return ReadWholeFile(folder_ + "/trace"); }

  std::string folder_;
};

TEST_F(OpenGlStartup, GlewFailureIsShownAndGivesNoProgram) {
  EXPECT_EQ(Probe("message ok\n", {}, false), "program 0\n");
  EXPECT_EQ(Transcript(),
            "messagebox caption=\" Message\" text=\"glewInit failed with error: Missing GL "
            "version (1)\\n\"\n");
  EXPECT_EQ(DebugOutput(), "");
}

TEST_F(OpenGlStartup, NoShaderSupportAnsweredNoChangesNothingAndShowsNothingMore) {
  WriteFile(folder_ + "/morwick.ini", kLispFile);
  EXPECT_EQ(Probe("message no\n", {{"MESA_GL_VERSION_OVERRIDE", "1.5"}}), "program 0\n");
  EXPECT_EQ(Transcript(), kQuestion);
  EXPECT_EQ(ReadWholeFile(folder_ + "/morwick.ini"), kLispFile);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/kalvo.ini"));
  EXPECT_EQ(DebugOutput(), "");
}

TEST_F(OpenGlStartup, NoShaderSupportAnsweredYesStoresTheSoftwareModeAndSaysSo) {
  WriteFile(folder_ + "/morwick.ini", kLispFile);
  EXPECT_EQ(Probe("message yes\nmessage ok\n", {{"MESA_GL_VERSION_OVERRIDE", "1.5"}}),
            "program 0\n");
  EXPECT_EQ(Transcript(), kQuestion + kSoftwareModeSet);
  EXPECT_EQ(ReadWholeFile(folder_ + "/kalvo.ini"), "[config_kalvo/main]\nforce_soft_opengl=1\n");
  EXPECT_EQ(ReadWholeFile(folder_ + "/morwick.ini"), kLispFile + "force_soft_opengl=1\n");
  EXPECT_EQ(DebugOutput(), "");
}

// Without "morwick_ini" there is no settings file to store into: the user
// is not told that the mode was set.
TEST_F(OpenGlStartup, SoftwareModeThatCannotBeStoredIsNotReportedAsSet) {
  EXPECT_EQ(Probe("message yes\n", {{"MESA_GL_VERSION_OVERRIDE", "1.5"}}), "program 0\n");
  EXPECT_EQ(Transcript(), kQuestion);
  EXPECT_EQ(DebugOutput(), "Unable to store force_soft_opengl in ''\n");
}

TEST_F(OpenGlStartup, OrdinaryContextLoadsWithoutAsking) {
  std::string line = Probe("", {});
  EXPECT_NE(line, "program 0\n");
  EXPECT_EQ(line.rfind("program ", 0), 0u);
  EXPECT_EQ(Transcript(), "");
  EXPECT_EQ(DebugOutput(),
            "Compiling shader : Color1.vertexshader\nCompiling shader : Color1.fragmentshader\n"
            "Linking program\n");
}

}  // namespace
