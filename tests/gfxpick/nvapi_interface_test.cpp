/*
 * Checks the layer that loads the driver library and forwards each operation to it. Every case
 * runs in a fresh child through InChild, so the library starts unloaded and one case's state
 * cannot leak into another. ZN_SYSTEM_DIR chooses which library is found: none, one lacking the
 * needed export, or the fake driver. FAKE_NVAPI_* variables steer the fake's initialisation status
 * and unload delay, and FakeDriver hooks report call logs, lookup counts and diagnostics. Each
 * child returns its statuses as text, which is compared exactly. The last case runs
 * ConfigureGraphicsProfile to see how an unreachable driver is traced and shown.
 */
#include "gfxpick/nvapi_interface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "gfxpick/profile_configurator.h"
#include "platform/message_box.h"
#include "tests/gfxpick/fake_driver_client.h"
#include "tests/support/environment.h"
#include "tests/support/processes.h"

namespace {

using nvapi::Op;

// Runs `body` in a child process, which starts with the driver library not
// loaded (this test program never loads it itself); returns the body's text.
std::string InChild(const std::function<std::string()>& body) { return TextFromChild(body); }

// Each call becomes "name=status " with a trailing space. For example, {"Initialize", 0} gives
// "Initialize=0 ". The elements of a braced list are evaluated left to right, so the driver calls
// run in the order they are written.
std::string Statuses(std::initializer_list<std::pair<const char*, NvAPI_Status>> calls) {
  std::string out;
  for (auto& [name, status] : calls) out += std::string(name) + "=" + std::to_string(status) + " ";
  return out;
}

// With no library to load, every call fails the same way. A repeated Initialize tries again and
// does not return a stored success.
TEST(NvapiInterface, LibraryThatCannotBeLoadedGivesLibraryNotFound) {
  std::string out = InChild([] {
    SetEnvironment("ZN_SYSTEM_DIR", "/nonexistent/gfxpick-test");
    NvDRSSessionHandle session = nullptr;
    return Statuses({{"Initialize", NvAPI_Initialize()},
                     {"CreateSession", NvAPI_DRS_CreateSession(&session)},
                     {"Initialize", NvAPI_Initialize()}});
  });
  // Per the test name, -2 is the library-not-found status.
  EXPECT_EQ(out, "Initialize=-2 CreateSession=-2 Initialize=-2 ");
}

// The library loads but lacks the export, so both calls return the generic -1.
TEST(NvapiInterface, LibraryWithoutTheExportGivesError) {
  std::string out = InChild([] {
    SetEnvironment("ZN_SYSTEM_DIR", GFXPICK_NO_EXPORT_DIR);
    NvDRSSessionHandle session = nullptr;
    return Statuses(
        {{"Initialize", NvAPI_Initialize()}, {"CreateSession", NvAPI_DRS_CreateSession(&session)}});
  });
  EXPECT_EQ(out, "Initialize=-1 CreateSession=-1 ");
}

// The first operation loads and initialises the library on its own. Later Initialize calls succeed
// without reaching the fake again.
TEST(NvapiInterface, LoadsFromTheSystemFolderAndInitialisesOnce) {
  std::string out = InChild([] {
    FakeDriver fake = FakeDriver::Load();
    NvDRSSessionHandle session = nullptr;
    // The first operation loads and initialises the library by itself.
    NvAPI_Status create = NvAPI_DRS_CreateSession(&session);
    NvAPI_Status init1 = NvAPI_Initialize();
    NvAPI_Status init2 = NvAPI_Initialize();
    NvAPI_DRS_DestroySession(session);
    NvAPI_DRS_CreateSession(&session);
    NvAPI_DRS_DestroySession(session);
    // The log is read while the fake is still loaded in this child.
    std::string log = fake.fake_CallLog();
    return Statuses({{"CreateSession", create}, {"Initialize", init1}, {"Initialize", init2}}) +
           "\n" + log + "queries of CreateSession: " +
           std::to_string(fake.fake_QueryCount(std::uint32_t(Op::DRS_CreateSession))) +
           ", of Initialize: " +
           std::to_string(fake.fake_QueryCount(std::uint32_t(Op::Initialize)));
  });
  // The fake saw Initialize once, and each entry point was looked up once, even across two
  // sessions.
  EXPECT_EQ(out,
            "CreateSession=0 Initialize=0 Initialize=0 \n"
            "Initialize\nCreateSession\nDestroySession\nCreateSession\nDestroySession\n"
            "queries of CreateSession: 1, of Initialize: 1");
}

// A fault status from the fake (-8) reaches the caller unchanged. An operation the fake hides
// gives -3, and its failed lookup is not repeated.
TEST(NvapiInterface, StatusesPassUnchangedAndAnUnresolvedIdGivesNoImplementation) {
  std::string out = InChild([] {
    FakeDriver fake = FakeDriver::Load();
    fake.fake_HideOperation(std::uint32_t(Op::DRS_SaveSettings));
    fake.fake_SetFault(std::uint32_t(Op::DRS_LoadSettings), -8, 0);
    NvDRSSessionHandle session = nullptr;
    NvAPI_Status create = NvAPI_DRS_CreateSession(&session);
    std::string result = Statuses({{"CreateSession", create},
                                   {"LoadSettings", NvAPI_DRS_LoadSettings(session)},
                                   {"SaveSettings", NvAPI_DRS_SaveSettings(session)},
                                   {"SaveSettings", NvAPI_DRS_SaveSettings(session)}});
    // Two SaveSettings calls but one query: an entry that could not be resolved is remembered as
    // such.
    return result + "queries of SaveSettings: " +
           std::to_string(fake.fake_QueryCount(std::uint32_t(Op::DRS_SaveSettings)));
  });
  EXPECT_EQ(out,
            "CreateSession=0 LoadSettings=-8 SaveSettings=-3 SaveSettings=-3 "
            "queries of SaveSettings: 1");
}

// The second argument of fake_SetDiagnostics decides whether both diagnostic entries are present.
// With 0 nothing may be logged at all.
TEST(NvapiInterface, DiagnosticEntriesAreCalledAroundEachOperationOnlyAsAPair) {
  for (int both = 0; both < 2; ++both) {
    std::string out = InChild([both] {
      FakeDriver fake = FakeDriver::Load();
      fake.fake_SetDiagnostics(1, both);
      fake.fake_SetFault(std::uint32_t(Op::DRS_LoadSettings), -1, 0);
      NvDRSSessionHandle session = nullptr;
      NvAPI_DRS_CreateSession(&session);
      NvAPI_DRS_LoadSettings(session);
      return std::string(fake.fake_DiagnosticLog());
    });
    // With both present, every operation, including the Initialize that CreateSession triggers, is
    // bracketed. The "after" line carries the status, here -1 for the faulted load.
    EXPECT_EQ(out, both ? "before Initialize\nafter Initialize 0\nbefore CreateSession\n"
                          "after CreateSession 0\nbefore LoadSettings\nafter LoadSettings -1\n"
                        : "")
        << both;
  }
}

// The fake reads FAKE_NVAPI_INITIALIZE_STATUS each time it initialises, so changing it between
// calls changes the result.
TEST(NvapiInterface, FailedInitialisationIsRetriedOnTheNextCall) {
  std::string out = InChild([] {
    SetEnvironment("ZN_SYSTEM_DIR", GFXPICK_FAKE_DRIVER_DIR);
    SetEnvironment("FAKE_NVAPI_INITIALIZE_STATUS", "-6");
    NvAPI_Status first = NvAPI_Initialize();
    NvDRSSessionHandle session = nullptr;
    NvAPI_Status create = NvAPI_DRS_CreateSession(&session);
    SetEnvironment("FAKE_NVAPI_INITIALIZE_STATUS", "0");
    NvAPI_Status later = NvAPI_Initialize();
    return Statuses({{"Initialize", first}, {"CreateSession", create}, {"Initialize", later}});
  });
  // A failed initialisation is not cached: CreateSession tries again and gets -6 itself, and the
  // later Initialize succeeds.
  EXPECT_EQ(out, "Initialize=-6 CreateSession=-6 Initialize=0 ");
}

// A failed initialisation unloads the library; a caller that finds it being
// unloaded waits for it (10 times 100 ms) and then gives up with -1.
TEST(NvapiInterface, CallerFindingTheLibraryBeingUnloadedRetriesThenGivesUp) {
  struct Case {
    const char* unloadMs;
    const char* expected;
  } cases[] = {
      {"2500", "Initialize=-6 CreateSession=-1 "},  // still unloading after every retry
      {"500", "Initialize=-6 CreateSession=-6 "},   // unloaded in time: loads it again itself
  };
  // Case timing: 2500 ms is longer than the 10 × 100 ms of retries, while 500 ms finishes within
  // them.
  for (const Case& c : cases) {
    std::string out = InChild([&c] {
      SetEnvironment("ZN_SYSTEM_DIR", GFXPICK_FAKE_DRIVER_DIR);
      SetEnvironment("FAKE_NVAPI_INITIALIZE_STATUS", "-6");
      SetEnvironment("FAKE_NVAPI_UNLOAD_DELAY_MS", c.unloadMs);
      NvAPI_Status init = 0;
      // This thread's Initialize fails and starts the slow unload.
      std::thread unloading([&init] { init = NvAPI_Initialize(); });
      // Waits so the unload is under way before the main thread calls in.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      // Reset once the unload is running, so any later unload in this child does not wait.
      SetEnvironment("FAKE_NVAPI_UNLOAD_DELAY_MS", "0");
      NvDRSSessionHandle session = nullptr;
      NvAPI_Status create = NvAPI_DRS_CreateSession(&session);
      // Joined before reading init, which the thread writes.
      unloading.join();
      return Statuses({{"Initialize", init}, {"CreateSession", create}});
    });
    EXPECT_EQ(out, c.expected) << c.unloadMs;
  }
}

// Recorded texts from the message box handler. RecordMessage answers OK at once, so no real box is
// needed.
std::vector<std::string> shownMessages;
int RecordMessage(platform::WindowHandle, const char* text, const char*, unsigned) {
  shownMessages.push_back(text);
  return platform::IDOK;
}

TEST(NvapiInterface, UnreachableDriverIsReportedAndShownOnlyWhenInteractive) {
  for (bool interactive : {false, true}) {
    std::string out = InChild([interactive] {
      // mkstemp fills in the X's with a unique name and creates the file. It is closed at once;
      // only the path is used.
      char trace[] = "/tmp/gfxpick_trace_XXXXXX";
      ::close(::mkstemp(trace));
      SetEnvironment("ZN_DEBUG_OUTPUT", trace);
      SetEnvironment("ZN_SYSTEM_DIR", GFXPICK_FAKE_DRIVER_DIR);
      SetEnvironment("FAKE_NVAPI_INITIALIZE_STATUS", "-6");
      platform::SetMessageBoxHandler(&RecordMessage);
      CommandLineInfo info;
      info.power = true;
      info.interactive = interactive;
      info.executablePath = "/opt/game.exe";
      // With Initialize failing, the configuration must return false whether or not the run is
      // interactive.
      bool result = ConfigureGraphicsProfile(info);
      std::ifstream in(trace);
      std::stringstream text;
      text << in.rdbuf();
      std::remove(trace);
      // Result, trace text and recorded messages are joined into one string, so a single
      // comparison covers all three.
      std::string out = std::string(result ? "true" : "false") + "\n" + text.str();
      for (const std::string& message : shownMessages) out += "message: " + message + "\n";
      return out;
    });
    // With the library unloaded again, even the error text cannot be asked for.
    EXPECT_EQ(out, std::string("false\n NVAPI error: \n") +
                       (interactive ? "message: Nvidia Graphics Card not detected or failed to "
                                      "connect to the driver\n"
                                    : ""))
        << interactive;
  }
}

}  // namespace
