/*
 * Checks ListDirectory, which fills a chain of ZnUniRecordBase records, one per folder entry,
 * walked with GetNext and freed with ReleaseChain. Files passing the extension filter come first
 * and every folder follows, each group in natural, case-insensitive order. The fixture makes seven
 * 1234-byte files with one write time, plus three folders.
 */
#include "fileutil/directory_listing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"
#include "unirecord/uni_record.h"
#include "unirecord/uni_value.h"

namespace {

constexpr std::time_t kWriteTime = 1700000000;  // Tue Nov 14 22:13:20 2023 UTC

std::vector<std::string> Ids(ZnUniRecordBase* chain) {
  std::vector<std::string> ids;
  for (ZnUniRecordBase* r = chain; r; r = r->GetNext()) ids.push_back(r->GetId());
  return ids;
}

std::vector<std::pair<std::string, std::string>> Values(ZnUniRecordBase* record) {
  std::vector<std::pair<std::string, std::string>> values;
  for (ZnUniValueBase* v = record->GetFirstValue(); v; v = v->GetNext())
    values.emplace_back(v->GetName(), v->GetValue());
  return values;
}

class DirectoryListing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The date value is expected as the UTC rendering of kWriteTime.
    SetTimeZone("UTC");
    for (const char* name :
         {"b.TXT", "a10.txt", "a2.txt", "c.dat", "d.bin", "noext", "e.abcdefghijk"})
      Touch(name, std::string(1234, 'x'));
    for (const char* name : {"sub1", "Sub10", "sub2"})
      ASSERT_TRUE(std::filesystem::create_directory(folder / name));
  }
  void TearDown() override {
    // Tests that release the chain themselves reset it to nullptr, so it is not released twice.
    if (chain) chain->ReleaseChain();
  }
  void Touch(const char* name, const std::string& bytes) {
    std::string path = folder.Write(name, bytes);
    std::error_code error;
    // The time_t passes through system_clock into file_clock, the clock that last_write_time
    // takes.
    std::filesystem::last_write_time(
        path,
        std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(kWriteTime)),
        error);
    ASSERT_FALSE(error) << error.message();
  }

  TempFolder folder;
  ZnUniRecordBase* chain = nullptr;
};

TEST_F(DirectoryListing, FilterKeepsAllFoldersAndMatchingFilesInNaturalOrder) {
  ListDirectory("txt;dat", folder.path().c_str(), chain);
  // b.TXT matches txt regardless of case, a2 sorts before a10, and all three folders follow the
  // files although none matches the filter.
  EXPECT_EQ(Ids(chain), (std::vector<std::string>{"a2.txt", "a10.txt", "b.TXT", "c.dat", "sub1",
                                                  "sub2", "Sub10"}));
}

TEST_F(DirectoryListing, WithoutAUsableFilterEveryFileIsListed) {
  const std::vector<std::string> all{"a2.txt",        "a10.txt", "b.TXT", "c.dat", "d.bin",
                                     "e.abcdefghijk", "noext",   "sub1",  "sub2",  "Sub10"};
  // A null, empty or wildcard filter also lists the file without an extension and the one with a
  // long extension.
  for (const char* filter : {static_cast<const char*>(nullptr), "", "*", "*.*"}) {
    ListDirectory(filter, folder.path().c_str(), chain);
    EXPECT_EQ(Ids(chain), all) << (filter ? filter : "null");
    chain->ReleaseChain();
    chain = nullptr;
  }
}

TEST_F(DirectoryListing, RecordsCarryTheirValuesInOrder) {
  // The path value repeats the directory exactly as passed, trailing slash included.
  std::string directory = folder.path() + "/";
  ListDirectory("dat", directory.c_str(), chain);
  ASSERT_NE(chain, nullptr);
  ZnUniRecordBase* file = chain;
  ASSERT_STREQ(file->GetId(), "c.dat");
  auto values = Values(file);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[0], std::make_pair(std::string("path"), directory));
  EXPECT_EQ(values[1],
            std::make_pair(std::string("date"), std::string("Tue Nov 14 22:13:20 2023")));
  // kWriteTime as a decimal count of seconds.
  EXPECT_EQ(values[2], std::make_pair(std::string("date_long"), std::string("1700000000")));
  EXPECT_EQ(values[3].first, "date_pretty");
  // date_pretty is checked only loosely: it must contain 23 and a space.
  EXPECT_NE(values[3].second.find("23"), std::string::npos) << values[3].second;
  EXPECT_NE(values[3].second.find(' '), std::string::npos) << values[3].second;
  EXPECT_EQ(values[4], std::make_pair(std::string("size"), std::string("1234")));

  ZnUniRecordBase* sub = file->GetNext();
  ASSERT_NE(sub, nullptr);
  EXPECT_STREQ(sub->GetId(), "sub1");
  // Folder records carry only path and dir, with no dates or size.
  EXPECT_EQ(Values(sub),
            (std::vector<std::pair<std::string, std::string>>{{"path", directory}, {"dir", "1"}}));
}

TEST_F(DirectoryListing, BackslashSeparatedDirectoryIsListedToo) {
  // A backslash before the last component is taken as a separator.
  std::string directory = folder.path() + "\\sub1";
  folder.Write("sub1/inner.txt", "x");
  ListDirectory("txt", directory.c_str(), chain);
  EXPECT_EQ(Ids(chain), std::vector<std::string>{"inner.txt"});
}

TEST_F(DirectoryListing, MissingOrEmptyFolderGivesNoRecords) {
  // A non-null sentinel, so the checks show that ListDirectory overwrites chain with nullptr when
  // nothing is found.
  chain = reinterpret_cast<ZnUniRecordBase*>(&chain);  // must be replaced
  ListDirectory(nullptr, (folder / "missing").c_str(), chain);
  EXPECT_EQ(chain, nullptr);
  ListDirectory(nullptr, (folder / "sub2").c_str(), chain);
  EXPECT_EQ(chain, nullptr);
  ListDirectory(nullptr, nullptr, chain);
  EXPECT_EQ(chain, nullptr);
}

}  // namespace
