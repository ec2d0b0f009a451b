#include "fileutil/buffered_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"


namespace {

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

class BufferedFileTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

// Item sizes below, at and above the chunk and the window limit, over a
// file that crosses the limit several times and ends in a partial item.
TEST_F(BufferedFileTest, ReadsReturnTheFileItemByItemAcrossTheWindowLimit) {
  const std::string content = RandomBytes(3 * BufferedFile::kLimit + 12345, 1);
  const std::string path = folder.Write("data.bin", content);
  for (std::size_t size :
       {std::size_t(1), std::size_t(28), BufferedFile::kChunk,
        std::size_t(BufferedFile::kLimit) - 1, std::size_t(BufferedFile::kLimit) + 3000}) {
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::string got;
    {
      BufferedFile file(stream);
      std::string item(size, '\0');
      while (file.Read(item.data(), size, 1) == 1) got += item;
      // Only a partial item (never a whole one) can be left over.
      EXPECT_EQ(got.size(), content.size() / size * size) << size;
      EXPECT_EQ(file.AtEnd(), content.size() % size == 0 ? 1 : 0) << size;
    }
    std::fclose(stream);
    EXPECT_TRUE(got == content.substr(0, got.size())) << size;
  }
}

TEST_F(BufferedFileTest, ReadOfManyItemsStopsAtTheLastWholeItem) {
  const std::string content = RandomBytes(1000, 2);
  const std::string path = folder.Write("data.bin", content);
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  {
    BufferedFile file(stream);
    std::string items(70 * 15, '\0');
    EXPECT_EQ(file.Read(items.data(), 70, 15), 14u);  // 980 of 1000 bytes
    EXPECT_EQ(items.substr(0, 980), content.substr(0, 980));
    EXPECT_EQ(file.Read(items.data(), 0, 5), 0u);
    EXPECT_EQ(file.Read(items.data(), 5, 0), 0u);
    EXPECT_EQ(file.Read(items.data(), 20, 1), 1u);
    EXPECT_EQ(items.substr(0, 20), content.substr(980, 20));
    EXPECT_EQ(file.AtEnd(), 1);
    EXPECT_EQ(file.Read(items.data(), 1, 1), 0u);
  }
  std::fclose(stream);
}

TEST_F(BufferedFileTest, WritesReachTheFileOnlyPastTheLimitAndAtTheEnd) {
  const std::string path = folder / "out.bin";
  const std::string content = RandomBytes(28 * 20000, 3);  // 560000 bytes, over two limits
  std::FILE* stream = std::fopen(path.c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  std::setvbuf(stream, nullptr, _IONBF, 0);  // every fwrite reaches the file
  {
    BufferedFile file(stream);
    std::size_t item = 0;
    for (; (item + 1) * 28 <= std::size_t(BufferedFile::kLimit); ++item)
      ASSERT_EQ(file.Write(content.data() + item * 28, 28, 1), 1u);
    EXPECT_EQ(ReadWholeFile(path).size(), 0u);
    // Passing the limit writes everything gathered with one fwrite.
    ASSERT_EQ(file.Write(content.data() + item * 28, 28, 1), 1u);
    ++item;
    EXPECT_EQ(ReadWholeFile(path), content.substr(0, item * 28));
    std::size_t rest = content.size() / 28 - item;
    ASSERT_EQ(file.Write(content.data() + item * 28, 28, rest), rest);
  }
  std::fclose(stream);
  EXPECT_TRUE(ReadWholeFile(path) == content);
}

TEST_F(BufferedFileTest, FlushReportsWhetherItWroteAnything) {
  const std::string path = folder.Write("data.bin", "0123456789");
  std::FILE* stream = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(stream, nullptr);
  {
    BufferedFile file(stream);
    EXPECT_EQ(file.Flush(), 0);  // empty
    char c[3];
    ASSERT_EQ(file.Read(c, 1, 3), 3u);
    EXPECT_EQ(file.Flush(), 0);  // read data is dropped, nothing written
    ASSERT_EQ(file.Write("AB", 1, 2), 2u);
    EXPECT_EQ(file.Flush(), 1);
    EXPECT_EQ(file.Flush(), 0);
  }
  std::fclose(stream);
  // Flush drops the read window without moving the stream back, so the
  // writes land where the stream was: after all the window had read.
  EXPECT_EQ(ReadWholeFile(path).size(), 12u);
}

// Switching direction keeps the stream position where the caller is.
TEST_F(BufferedFileTest, WriteAfterReadLandsRightAfterTheBytesRead) {
  const std::string path = folder.Write("data.bin", "0123456789");
  std::FILE* stream = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(stream, nullptr);
  {
    BufferedFile file(stream);
    char c[3];
    ASSERT_EQ(file.Read(c, 1, 3), 3u);
    EXPECT_EQ(std::string(c, 3), "012");
    ASSERT_EQ(file.Write("AB", 1, 2), 2u);
    ASSERT_EQ(file.Read(c, 1, 2), 2u);  // writes go out before reading on
    EXPECT_EQ(std::string(c, 2), "56");
  }
  std::fclose(stream);
  EXPECT_EQ(ReadWholeFile(path), "012AB56789");
}

TEST_F(BufferedFileTest, FailedFlushKeepsTheDataAndReportsZero) {
  const std::string path = folder.Write("data.bin", "x");
  std::FILE* stream = std::fopen(path.c_str(), "rb");  // writes fail
  ASSERT_NE(stream, nullptr);
  {
    BufferedFile file(stream);
    const std::string block(BufferedFile::kLimit + 1, 'w');
    EXPECT_EQ(file.Write(block.data(), block.size(), 1), 0u);
    EXPECT_EQ(file.Flush(), 0);
    EXPECT_EQ(file.Write("y", 1, 1), 0u);  // still over the limit, still failing
  }
  std::fclose(stream);
  EXPECT_EQ(ReadWholeFile(path), "x");
}

TEST_F(BufferedFileTest, UnbufferedModeGoesStraightToTheStream) {
  const std::string path = folder / "out.bin";
  std::FILE* stream = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(stream, nullptr);
  std::setvbuf(stream, nullptr, _IONBF, 0);
  {
    BufferedFile file(stream);
    file.SetBuffered(false);
    ASSERT_EQ(file.Write("abc", 1, 3), 3u);
    EXPECT_EQ(ReadWholeFile(path), "abc");
    EXPECT_EQ(file.Flush(), 0);
    std::rewind(stream);
    char c[4] = {};
    EXPECT_EQ(file.Read(c, 1, 4), 3u);
    EXPECT_EQ(file.AtEnd(), 1);
  }
  std::fclose(stream);
}

TEST_F(BufferedFileTest, NullStreamOrBufferDoesNothing) {
  BufferedFile file(nullptr);
  char c[4];
  EXPECT_EQ(file.Read(c, 1, 4), 0u);
  EXPECT_EQ(file.Write(c, 1, 4), 0u);
  EXPECT_EQ(file.Flush(), 0);
  EXPECT_EQ(file.AtEnd(), 1);
}

}  // namespace
