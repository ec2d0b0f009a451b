/*
 * Checks the directory helpers against a fresh temporary folder in each test. IsDirectory,
 * MakeDirectoryPath and IsTextFile answer 1 or 0 and give 0 for a null path. platform::OpenFile
 * must refuse a folder in each listed mode yet still open a plain file.
 */
#include "fileutil/directories.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "tests/support/temp_folder.h"

namespace {

class Directories : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(Directories, IsDirectoryTellsFoldersFromFilesAndMissingPaths) {
  std::string file = folder.Write("file.txt", "x");
  EXPECT_EQ(IsDirectory(folder.path().c_str()), 1);
  EXPECT_EQ(IsDirectory(file.c_str()), 0);
  EXPECT_EQ(IsDirectory((folder / "missing").c_str()), 0);
  EXPECT_EQ(IsDirectory(""), 0);
  EXPECT_EQ(IsDirectory(nullptr), 0);
}

TEST_F(Directories, MakeDirectoryPathCreatesEveryFolderOfAnAbsolutePath) {
  // Slashes, backslashes and a mix of both all separate components.
  for (const char* tail : {"/x/y/z", "\\p\\q\\r", "/m\\n/o"}) {
    std::string path = folder.path() + tail;
    EXPECT_EQ(MakeDirectoryPath(path.c_str()), 1) << path;
    EXPECT_EQ(IsDirectory(path.c_str()), 1) << path;
  }
  // Intermediate folders are created along the way, not just the last one.
  EXPECT_EQ(IsDirectory((folder / "x/y").c_str()), 1);
  EXPECT_EQ(IsDirectory((folder / "p").c_str()), 1);
  // An existing folder is simply reported.
  EXPECT_EQ(MakeDirectoryPath(folder.path().c_str()), 1);
}

// The first component of a relative path is the kept prefix: it is never
// created, so a relative path works only below an existing folder.
TEST_F(Directories, MakeDirectoryPathOfARelativePathKeepsItsFirstComponent) {
  // The relative paths below resolve against the temporary folder; the old working directory is
  // put back at the end.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());

  // a does not exist and, as the kept prefix, is not created, so the call fails and leaves nothing
  // behind.
  EXPECT_EQ(MakeDirectoryPath("a\\b"), 0);
  EXPECT_EQ(IsDirectory("a"), 0);

  // A path of one component is created, and that gives the later paths an existing prefix.
  ASSERT_EQ(MakeDirectoryPath("a"), 1);
  EXPECT_EQ(MakeDirectoryPath("a\\b"), 1);
  EXPECT_EQ(MakeDirectoryPath("a/b/c\\d"), 1);
  EXPECT_EQ(IsDirectory("a/b/c/d"), 1);

  std::filesystem::current_path(previous);
}

TEST_F(Directories, MakeDirectoryPathFailsWhereAFileBlocksTheWay) {
  folder.Write("blocker", "x");
  std::string path = folder / "blocker/sub";
  // The plain file named blocker stands where a folder is needed, so creating sub under it fails.
  EXPECT_EQ(MakeDirectoryPath(path.c_str()), 0);
  EXPECT_EQ(MakeDirectoryPath(""), 0);
  EXPECT_EQ(MakeDirectoryPath(nullptr), 0);
}

struct TextCase {
  const char* name;
  std::string bytes;
  int result;
};

TEST_F(Directories, IsTextFileAcceptsPrintableAsciiControlsOfTextAndNul) {
  // The bad byte sits just past or just inside the first 12200 bytes. After 12200 copies of a it
  // is not examined; after 12199 it is, and the file is rejected.
  const std::string probe(12200, 'a');
  const TextCase cases[] = {
      {"ascii", "Hello, world!\r\n\tindented ~\n", 1},
      {"empty", "", 1},
      {"nul", std::string("text\0with\0nul", 13), 1},
      {"utf8", "caf\xc3\xa9 cr\xc3\xa8me", 0},
      {"delete", "a\x7f", 0},
      {"escape", "a\x1b[0m", 0},
      {"formfeed", "a\x0c", 0},
      {"beyond-probe", probe + "\xff", 1},
      {"last-probed", probe.substr(1) + "\xff", 0},
  };
  for (const auto& c : cases) {
    std::string path = folder.Write(c.name, c.bytes);
    EXPECT_EQ(IsTextFile(path.c_str()), c.result) << c.name;
  }
  EXPECT_EQ(IsTextFile((folder / "missing").c_str()), 0);
  EXPECT_EQ(IsTextFile(nullptr), 0);
  EXPECT_EQ(IsTextFile(folder.path().c_str()), 0);  // a folder is no text file
}

TEST_F(Directories, AFolderDoesNotOpenAsAFile) {
  for (const char* mode : {"rb", "r", "r+b"}) {
    std::FILE* file = platform::OpenFile(folder.path().c_str(), mode);
    EXPECT_EQ(file, nullptr) << mode;
    if (file) std::fclose(file);
  }
  std::string path = folder.Write("plain", "text");
  std::FILE* file = platform::OpenFile(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

}  // namespace
