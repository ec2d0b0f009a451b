/*
 * Tests SettingsStore, an INI-style store opened with an application name, a category and a file
 * path, using a fixture that gives each test its own temporary folder and removes it afterwards.
 * Each test opens a store, reads with Find, writes with Store, and then checks the exact bytes on
 * disk after Commit or Close. Those expected strings fix the file layout: a bracketed section
 * header, key=value lines, and a blank line between sections. Stores stay in memory until Commit
 * or the end of the store's scope writes them, and Reload throws them away. Later tests cover
 * concurrent writers merging, refused input, failed commits and kept file modes.
 */
#include "drivers/qssettings/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

namespace {

using qssettings::ReadStatus;
using qssettings::SettingsStore;

class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // MakeTemporaryFolder reports failure as an empty string, so the assertion stops the test
    // before any path is built from it.
    dir_ = MakeTemporaryFolder("qssettings-test");
    ASSERT_FALSE(dir_.empty());
  }
  // remove_all also runs after a failed test, so files from one test never show up in the next.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Names are joined with '/', so a name such as "a/b/settings.ini" points into folders that may
  // not exist yet.
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

  // Read in binary mode so that CR LF and every other byte reach the comparison unchanged.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Turns Find's null pointer into the text "<missing>", so one EXPECT_EQ can compare and print
  // both absent and present keys.
  static std::string Value(const SettingsStore& store, const char* key) {
    const std::string* v = store.Find(key);
    return v ? *v : "<missing>";
  }

  std::string dir_;
};

TEST_F(SettingsStoreTest, MissingFileReadsEmptyAndCommitCreatesItsFolder) {
  std::string path = PathOf("a/b/settings.ini");
  SettingsStore store;
  ASSERT_TRUE(store.Open("app", "app", path.c_str()));
  EXPECT_EQ(store.Find("k"), nullptr);
  ASSERT_TRUE(store.Store("k", "v"));
  EXPECT_EQ(Value(store, "k"), "v");  // reads see stores at once
  // Store changes memory only: before Commit the file does not exist at all.
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(store.Commit());
  // Commit had to create both a and b before it could write the file.
  EXPECT_EQ(Contents(path), "[app]\nk=v\n");
  // Nothing but the file is left in the folder (no temporary, no lock file).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathOf("a/b")), {}), 1);
}

// The header is "[application]" when the category is empty, null, equal to the application or
// differs from it only in letter case (App with APP gives [App]); otherwise it is
// "[application/category]".
TEST_F(SettingsStoreTest, TheTwoNamesChooseTheSection) {
  struct Case {
    const char* application;
    const char* category;
    const char* header;
  } cases[] = {
      {"znjstart", "znjstart", "[znjstart]"},
      {"Morwick", "lisp", "[Morwick/lisp]"},
      {"App", "APP", "[App]"},
      {"App", "", "[App]"},
      {"App", nullptr, "[App]"},
  };
  for (const auto& c : cases) {
    // A null category is spelled "-" in the file name, so that every case writes a file of its
    // own.
    std::string path =
        PathOf(std::string(c.application) + (c.category ? c.category : "-") + ".ini");
    SettingsStore store;
    ASSERT_TRUE(store.Open(c.application, c.category, path.c_str()));
    ASSERT_TRUE(store.Store("k", "1"));
    ASSERT_TRUE(store.Commit());
    EXPECT_EQ(Contents(path), std::string(c.header) + "\nk=1\n") << c.header;
  }
}

// Reading accepts a comment line, CRLF line ends, a header in different letter case and spaces
// around '='; " = de" reads back as "de".
TEST_F(SettingsStoreTest, ReadsAHandWrittenFile) {
  std::string path = PathOf("znjstart.ini");
  Write(path, "; written by hand\r\n[ZNJSTART]\r\nlang_code = de\r\n");
  SettingsStore store;
  ASSERT_TRUE(store.Open("znjstart", "znjstart", path.c_str()));
  EXPECT_EQ(Value(store, "lang_code"), "de");
}

TEST_F(SettingsStoreTest, StoresBecomeDurableOnCommitOrClose) {
  std::string path = PathOf("s.ini");
  Write(path, "[app]\nk=old\n");
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open("app", "app", path.c_str()));
    ASSERT_TRUE(store.Store("k", "pending"));
    // The pending value has not reached the file yet.
    EXPECT_EQ(Contents(path), "[app]\nk=old\n");
    ASSERT_TRUE(store.Reload());  // drops what is pending
    EXPECT_EQ(Value(store, "k"), "old");
    // This value is never committed explicitly: the store's destructor at the closing brace writes
    // it.
    ASSERT_TRUE(store.Store("k", "closed"));
  }  // closing commits
  EXPECT_EQ(Contents(path), "[app]\nk=closed\n");
}

// SetCategory changes the section that later Find and Store calls use, while the value stored
// under the first section stays pending; Commit writes both sections in the order they were used.
TEST_F(SettingsStoreTest, CategoryChangesTheSectionOfLaterCalls) {
  std::string path = PathOf("c.ini");
  SettingsStore store;
  ASSERT_TRUE(store.Open("Morwick", "lisp", path.c_str()));
  ASSERT_TRUE(store.Store("k", "1"));
  ASSERT_TRUE(store.SetCategory("other"));
  EXPECT_EQ(store.Find("k"), nullptr);
  ASSERT_TRUE(store.Store("k", "2"));
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(Contents(path), "[Morwick/lisp]\nk=1\n\n[Morwick/other]\nk=2\n");
  // A category containing ']' is refused.
  EXPECT_FALSE(store.SetCategory("bad]name"));
}

// The second store opened before the first one committed, yet "a" survives the second commit:
// Commit merges into the file as it is now rather than writing back what was read at Open.
TEST_F(SettingsStoreTest, CommitsOfTwoWritersMerge) {
  std::string path = PathOf("shared.ini");
  SettingsStore first, second;
  ASSERT_TRUE(first.Open("app", "app", path.c_str()));
  ASSERT_TRUE(second.Open("app", "app", path.c_str()));
  ASSERT_TRUE(first.Store("a", "1"));
  ASSERT_TRUE(second.Store("b", "2"));
  ASSERT_TRUE(first.Commit());
  ASSERT_TRUE(second.Commit());
  SettingsStore reader;
  ASSERT_TRUE(reader.Open("app", "app", path.c_str()));
  EXPECT_EQ(Value(reader, "a"), "1");
  EXPECT_EQ(Value(reader, "b"), "2");
}

// Four children each make 25 separate open-store-commit rounds, giving 100 commits racing on one
// file; a lost update would show up as a missing key among p0k0 to p3k24.
TEST_F(SettingsStoreTest, ProcessesCommittingAtOnceLoseNothing) {
  constexpr int kProcesses = 4, kKeys = 25;
  std::string path = PathOf("busy.ini");
  std::vector<ProcessId> children;
  for (int p = 0; p < kProcesses; ++p) {
    ProcessId pid = RunInChild([&] {
      bool ok = true;
      for (int k = 0; k < kKeys; ++k) {
        SettingsStore store;
        std::string key = "p" + std::to_string(p) + "k" + std::to_string(k);
        // Because of &&, the first failure in any round stops every later call, and ok stays
        // false.
        ok = ok && store.Open("app", "app", path.c_str()) && store.Store(key.c_str(), "1") &&
             store.Commit();
      }
      // The child reports its result only through its exit status.
      return ok ? 0 : 1;
    });
    ASSERT_GE(pid, 0);
    children.push_back(pid);
  }
  for (ProcessId pid : children) EXPECT_EQ(WaitProgram(pid), 0);
  SettingsStore reader;
  ASSERT_TRUE(reader.Open("app", "app", path.c_str()));
  for (int p = 0; p < kProcesses; ++p)
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "p" + std::to_string(p) + "k" + std::to_string(k);
      EXPECT_EQ(Value(reader, key.c_str()), "1") << key;
    }
}

TEST_F(SettingsStoreTest, BackslashesSeparateFolders) {
  // Backslashes count as folder separators: "\sub\w.ini" becomes sub/w.ini, and Commit creates the
  // sub folder.
  std::string path = dir_ + "\\sub\\w.ini";
  SettingsStore store;
  ASSERT_TRUE(store.Open("app", "app", path.c_str()));
  ASSERT_TRUE(store.Store("k", "v"));
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(Contents(PathOf("sub/w.ini")), "[app]\nk=v\n");
}

// ReadWholeFile reports a folder, a file larger than kMaxFileBytes and a named pipe as Failed, and
// an absent file, even inside an absent folder, as Missing; Open succeeds on Missing with an empty
// store.
TEST_F(SettingsStoreTest, RefusesWhatItCannotReadOrWrite) {
  std::filesystem::create_directory(PathOf("folder.ini"));
  std::string huge = PathOf("huge.ini");
  {
    std::ofstream(huge) << "";
    // One byte over the limit, so the size alone decides, not the contents.
    std::filesystem::resize_file(huge, qssettings::kMaxFileBytes + 1);  // sparse
  }
  std::string fifo = PathOf("fifo.ini");
  ASSERT_TRUE(MakeNamedPipe(fifo));

  struct Case {
    std::string path;
    ReadStatus status;
  } reads[] = {
      {PathOf("folder.ini"), ReadStatus::Failed},
      {huge, ReadStatus::Failed},
      {fifo, ReadStatus::Failed},  // must not block
      {PathOf("missing.ini"), ReadStatus::Missing},
      {PathOf("missing/deeper.ini"), ReadStatus::Missing},
  };
  for (const auto& c : reads) {
    std::string bytes;
    EXPECT_EQ(qssettings::ReadWholeFile(c.path, bytes), c.status) << c.path;
    SettingsStore store;
    EXPECT_EQ(store.Open("app", "app", c.path.c_str()), c.status != ReadStatus::Failed) << c.path;
    // A store that failed to open refuses everything.
    EXPECT_EQ(store.Store("k", "v"), c.status != ReadStatus::Failed) << c.path;
  }

  SettingsStore store;
  // Open refuses a null application, a null path, an empty application and ']' in the application,
  // and the same object can still open successfully afterwards.
  EXPECT_FALSE(store.Open(nullptr, "x", PathOf("n.ini").c_str()));
  EXPECT_FALSE(store.Open("app", "x", nullptr));
  EXPECT_FALSE(store.Open("", "", PathOf("n.ini").c_str()));
  EXPECT_FALSE(store.Open("bad]", "", PathOf("n.ini").c_str()));
  ASSERT_TRUE(store.Open("app", "app", PathOf("n.ini").c_str()));
  // A key containing '=' is refused, and so is a null key.
  EXPECT_FALSE(store.Store("bad=key", "v"));
  EXPECT_FALSE(store.Store(nullptr, "v"));
}

TEST_F(SettingsStoreTest, FailedCommitKeepsTheStoresAndTheOldFile) {
  // The folder of the file cannot be made: a plain file stands in its way.
  Write(PathOf("blocker"), "x");
  std::string path = PathOf("blocker/s.ini");
  SettingsStore store;
  ASSERT_TRUE(store.Open("app", "app", path.c_str()));
  ASSERT_TRUE(store.Store("k", "v"));
  // Commit fails because the folder cannot be created; the pending value is still readable and the
  // blocking file is left untouched.
  EXPECT_FALSE(store.Commit());
  EXPECT_EQ(Value(store, "k"), "v");
  EXPECT_EQ(Contents(PathOf("blocker")), "x");
  // Close tries to commit the pending store again and reports the same failure.
  EXPECT_FALSE(store.Close());
}

TEST_F(SettingsStoreTest, CommitKeepsTheFileMode) {
  std::string path = PathOf("mode.ini");
  Write(path, "[app]\n");
  // 0600 is set explicitly, so the check can tell whether Commit carried the existing mode over to
  // the rewritten file.
  ASSERT_TRUE(SetFileMode(path, 0600));
  SettingsStore store;
  ASSERT_TRUE(store.Open("app", "app", path.c_str()));
  ASSERT_TRUE(store.Store("k", "v"));
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(FileMode(path), 0600);
}

}  // namespace
