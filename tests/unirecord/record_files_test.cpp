/*
 * Checks the two file readers against fixture files and against small files written for the edge
 * cases. ReadTables parses tagged text into a chain of tables, each holding a chain of records
 * that may have child records and named values. ReadNameValueFile turns name=value lines into a
 * chain of records. Both return a heap chain that the caller releases through its head with
 * ReleaseChain, and nullptr when the file yields nothing. Edge-case files live in a per-test
 * temporary folder that RecordFileTest creates in SetUp and deletes in TearDown.
 */
#include "unirecord/record_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// Prefixes the ZN_SOURCE_DIR macro so the fixture is found whatever the working directory is.
std::string Fixture(const char* name) {
  return std::string(ZN_SOURCE_DIR) + "/tests/unirecord/fixtures/" + name;
}

// A file in a fresh temporary folder, removed with the fixture.
class RecordFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTemporaryFolder("unirecord_test");
    // Stops the test here if no folder was made, so Write never builds a path from an empty dir_.
    ASSERT_FALSE(dir_.empty());
  }
  // Deletes the folder together with every file Write left in it; TearDown also runs after a
  // failed assertion.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Every call writes the same file name, so each call replaces the previous text. Binary mode
  // keeps each "\n" as one byte, which the line-length cases count on.
  std::string Write(const std::string& text) {
    std::string path = dir_ + "/file.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir_;
};

// The found flag of GetString is dropped: a missing name reads as "", because GetString leaves s
// empty when it finds nothing.
std::string Value(ZnUniRecordBase* r, const char* name) {
  qsString s;
  r->GetString(name, s);
  return s.GetText();
}

TEST(ReadTables, TableForm) {
  ZnUniTableBase* tables = ReadTables(Fixture("tables.txt").c_str());
  ASSERT_NE(tables, nullptr);
  EXPECT_STREQ(tables->GetId(), "colours");
  EXPECT_STREQ(tables->GetType(), "palette");
  EXPECT_STREQ(tables->GetDesc(), "Colours & names");

  ZnUniRecordBase* red = tables->GetFirstRecord();
  ASSERT_NE(red, nullptr);
  EXPECT_STREQ(red->GetId(), "red");
  EXPECT_STREQ(red->GetType(), "colour");
  int rgb = 0;
  // GetInt returns 1 when the value exists and parses, and stores the number in rgb.
  EXPECT_EQ(red->GetInt("rgb", rgb), 1);
  EXPECT_EQ(rgb, 16711680);
  ASSERT_NE(red->GetFirstChild(), nullptr);
  EXPECT_EQ(Value(red->GetFirstChild(), "name"), "dark <red>");

  ZnUniRecordBase* green = red->GetNext();
  ASSERT_NE(green, nullptr);
  EXPECT_STREQ(green->GetType(), "colour") << "a start tag split over lines";
  EXPECT_EQ(Value(green, "rgb"), "65280");
  EXPECT_EQ(green->GetNext(), nullptr);

  ZnUniTableBase* loose = tables->GetNext();
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->GetId(), nullptr) << "records outside a table get an unnamed table";
  ASSERT_NE(loose->GetFirstRecord(), nullptr);
  EXPECT_EQ(Value(loose->GetFirstRecord(), "where"), "outside");
  ASSERT_NE(loose->GetFirstRecord()->GetNext(), nullptr);
  EXPECT_STREQ(loose->GetFirstRecord()->GetNext()->GetId(), "loose2");

  // A table with no records is still returned, with a null first record, and it ends the chain.
  ZnUniTableBase* empty = loose->GetNext();
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty->GetId(), "empty");
  EXPECT_EQ(empty->GetFirstRecord(), nullptr);
  EXPECT_EQ(empty->GetNext(), nullptr);
  tables->ReleaseChain();
}

// Records written without any table tag all land in a single table, so the chain has no second
// table.
TEST(ReadTables, BlockForm) {
  ZnUniTableBase* tables = ReadTables(Fixture("block_form.txt").c_str());
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(tables->GetNext(), nullptr);
  ZnUniRecordBase* first = tables->GetFirstRecord();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetId(), "first");
  EXPECT_EQ(Value(first, "name"), "quoted value");
  EXPECT_EQ(Value(first, "url"), "a");
  EXPECT_EQ(Value(first, "mark"), "<x>");
  // Of the first record's entries only name, url and mark become values; the three checked here
  // produce none, which makes the count exactly 3.
  EXPECT_EQ(first->FindValue("novalue"), nullptr);
  EXPECT_EQ(first->FindValue("lead"), nullptr);
  EXPECT_EQ(first->FindValue("ignored"), nullptr);
  EXPECT_EQ(first->CountValues(), 3);
  ZnUniRecordBase* second = first->GetNext();
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->GetId(), "second");
  EXPECT_EQ(Value(second, "k"), "v");
  EXPECT_EQ(second->GetNext(), nullptr);
  tables->ReleaseChain();
}

TEST_F(RecordFileTest, ReadTablesEdges) {
  // A missing file, a null path, an empty file, a file without tags and text that starts with '>'
  // before any '<' all give nullptr rather than an empty table.
  EXPECT_EQ(ReadTables((dir_ + "/missing").c_str()), nullptr);
  EXPECT_EQ(ReadTables(nullptr), nullptr);
  EXPECT_EQ(ReadTables(Write("").c_str()), nullptr);
  EXPECT_EQ(ReadTables(Write("no tags at all\n").c_str()), nullptr);
  EXPECT_EQ(ReadTables(Write("> <record ></record>").c_str()), nullptr);

  // A record cut short stays in its table as far as it was read.
  ZnUniTableBase* cut = ReadTables(
      Write("<table id=\"t\" >\n<record id=\"r\" >\n<value name=\"a\" value=\"1\" ></value>\n"
            "<record id=\"child\" >\n")
          .c_str());
  // The cut input still yields a table, although no closing tag follows.
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(cut->GetFirstRecord(), nullptr);
  EXPECT_EQ(Value(cut->GetFirstRecord(), "a"), "1");
  // The unclosed child is not attached, while the parent keeps the value read before it.
  EXPECT_EQ(cut->GetFirstRecord()->GetFirstChild(), nullptr);
  cut->ReleaseChain();

  // A first line longer than the line buffer is read in pieces.
  std::string longId(3000, 'i');
  // 3000 id characters on the first line exceed the line buffer; the id must still come back
  // whole.
  ZnUniTableBase* longTables =
      ReadTables(Write("<record id=\"" + longId + "\" >\n</record>\n").c_str());
  ASSERT_NE(longTables, nullptr);
  EXPECT_EQ(std::string(longTables->GetFirstRecord()->GetId()), longId);
  longTables->ReleaseChain();

  // Deep nesting in a file: read without recursion.
  std::string deep;
  // 100000 nested opening lines followed by as many closing lines, so each record becomes the
  // first child of the one before.
  for (int i = 0; i < 100000; ++i) deep += "<record >\n";
  for (int i = 0; i < 100000; ++i) deep += "</record>\n";
  ZnUniTableBase* deepTables = ReadTables(Write(deep).c_str());
  ASSERT_NE(deepTables, nullptr);
  int depth = 0;
  // Counts records along first-child links, the top record included.
  for (ZnUniRecordBase* r = deepTables->GetFirstRecord(); r; r = r->GetFirstChild()) ++depth;
  EXPECT_EQ(depth, 100000);
  deepTables->ReleaseChain();
}

TEST(ReadNameValueFile, Lines) {
  // The same fixture is read with share mode -1 and with 0x20, and both passes must give identical
  // records.
  for (int shareMode : {-1, 0x20}) {
    ZnUniRecordBase* head = ReadNameValueFile(Fixture("name_value.txt").c_str(), shareMode);
    ASSERT_NE(head, nullptr);
    struct Expect {
      const char* key;
      const char* value;
    } expect[] = {
        {"EXEC", "C:\\Tools\\app.exe"},
        {"title", "My &amp; App"},
        {"split", "a"},
        {"empty", ""},
        {"novalue", ""},
        {"\"open", "half"},
    };
    // Records come in file order; each has its key as id, a "name" value repeating the key and a
    // "value" value with the text.
    ZnUniRecordBase* r = head;
    for (const auto& e : expect) {
      ASSERT_NE(r, nullptr) << e.key;
      EXPECT_STREQ(r->GetId(), e.key);
      EXPECT_EQ(Value(r, "name"), e.key);
      EXPECT_EQ(Value(r, "value"), e.value) << e.key;
      // The "value" entry carries no type.
      EXPECT_EQ(r->FindValue("value")->GetType(), nullptr);
      r = r->GetNext();
    }
    EXPECT_EQ(r, nullptr);
    head->ReleaseChain();
  }
}

TEST_F(RecordFileTest, NameValueEdges) {
  // A missing file, an empty file and a file whose lines have either no '=' or no name before it
  // all give nullptr.
  EXPECT_EQ(ReadNameValueFile((dir_ + "/missing").c_str(), -1), nullptr);
  EXPECT_EQ(ReadNameValueFile(Write("").c_str(), -1), nullptr);
  EXPECT_EQ(ReadNameValueFile(Write("a\nb\n===\n").c_str(), -1), nullptr);

  // A line longer than the buffer: each piece counts as a line.
  std::string tail(1500, 'x');
  // With the 1500-x line, the first piece holds "k=" and 1021 x, 1023 characters in all. The
  // remaining 479 x form a piece with no '=', which makes no record, so the next record is q.
  ZnUniRecordBase* head = ReadNameValueFile(Write("k=" + tail + "\nq=\"\"\nw=\"\n").c_str(), -1);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(Value(head, "value"), std::string(1021, 'x'));
  ZnUniRecordBase* q = head->GetNext();
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q->GetId(), "q");
  EXPECT_EQ(Value(q, "value"), "");
  ASSERT_NE(q->GetNext(), nullptr);
  EXPECT_EQ(Value(q->GetNext(), "value"), "") << "a lone quote";
  EXPECT_EQ(q->GetNext()->GetNext(), nullptr);
  head->ReleaseChain();
}

}  // namespace
