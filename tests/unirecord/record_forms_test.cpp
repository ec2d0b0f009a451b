/*
 * Tests the serialisation layer that moves record trees in and out of a ZnMemBlob. WriteRecord
 * appends a record with its children and values either as tagged text (form 0) or as a binary item
 * stream (form 1); ReadRecord detects the form from the data, parses one record from a given
 * offset and, when asked, removes what it read. The results seen here are 0 for incomplete or
 * unusable data, 1 when the record ends the data, 2 when more data follows and 3 when stray text
 * before a tag was dropped. ReadTag, GetAttribute and ReadRecordBody are also driven directly,
 * sharing one position and buffer and refilling it from a FILE* when one is given.
 */
#include "unirecord/record_forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "unirecord/mem_blob.h"
#include "unirecord/uni_record.h"

namespace {

// Copies exactly GetLength bytes, so zero bytes inside the binary form are kept.
std::string Text(ZnMemBlob& blob) { return std::string(blob.GetData(), blob.GetLength()); }

// Reset first, so the blob holds only this text and no earlier content.
void PutText(ZnMemBlob& blob, const std::string& text) {
  blob.Reset();
  blob.Append(text.data(), std::uint32_t(text.size()));
}

// R (type T) with child C and value n (real, 1.5).
ZnUniRecord* Sample() {
  // The caller owns the returned record; deleting it also destroys the child C.
  auto* r = new ZnUniRecord;
  r->SetId("R");
  r->SetType("T");
  auto* c = new ZnUniRecord;
  c->SetId("C");
  r->SetFirstChild(c);
  r->AddValue("n", "1.5", 0, "real");
  return r;
}

TEST(WriteRecord, TextForm) {
  struct Case {
    const char* what;
    ZnUniRecord* record;
    const char* text;
  };
  // bare has no id, type, children or values, so only the empty record tags are written.
  auto* bare = new ZnUniRecord;
  auto* escaped = new ZnUniRecord;
  escaped->SetId("a<b>");
  // The value text holds quotes, an ampersand, an apostrophe and a CR LF pair, all of which must
  // come out as entities.
  escaped->AddValue("v", "say \"hi\" & 'bye'\r\nnext", 0, nullptr);
  auto* untexted = new ZnUniRecord;
  // Built directly with a null value and a null type, bypassing AddValue, so the writer must cope
  // with a value that has no text.
  untexted->GetValueList()->Append(new ZnUniValue(strdup("n"), nullptr, nullptr));
  Case cases[] = {
      {"bare", bare, "<record >\n</record>\n"},
      {"sample", Sample(),
       "<record id=\"R\" type=\"T\" >\n<record id=\"C\" >\n</record>\n"
       "<value name=\"n\" type=\"real\" value=\"1.5\" ></value>\n</record>\n"},
      {"escaped", escaped,
       "<record id=\"a&lt;b&gt;\" >\n<value name=\"v\" "
       "value=\"say &quot;hi&quot; &amp; &apos;bye&apos;&#13;next\" ></value>\n</record>\n"},
      {"value without text", untexted, "<record >\n<value name=\"n\" ></value>\n</record>\n"},
  };
  // Each case must write exactly the expected text and then read back without consuming.
  for (auto& c : cases) {
    ZnMemBlob blob;
    EXPECT_EQ(WriteRecord(blob, c.record, 0), 1);
    EXPECT_EQ(Text(blob), c.text) << c.what;
    ZnUniRecord back;
    EXPECT_EQ(ReadRecord(blob, &back, 0, 0), 1) << c.what;
    // Compares the first value's text after the round trip, with a missing value or missing text
    // counted as "".
    EXPECT_EQ(back.GetFirstValue() ? back.GetFirstValue()->GetValue() : std::string(""),
              c.record->GetFirstValue() && c.record->GetFirstValue()->GetValue()
                  ? c.record->GetFirstValue()->GetValue()
                  : "")
        << c.what;
    delete c.record;
  }
  ZnMemBlob blob;
  // A null record writes nothing and returns 0.
  EXPECT_EQ(WriteRecord(blob, nullptr, 0), 0);
}

// Each item in the expected stream is a code byte, a four-byte little-endian length and that many
// bytes, so "R" has length 1 and "real" length 4. Items of length zero carry only their code. The
// order follows the record: id and type, the child with its own id, then the value's name, type
// and text.
TEST(WriteRecord, BinaryForm) {
  ZnUniRecord* r = Sample();
  ZnMemBlob blob;
  EXPECT_EQ(WriteRecord(blob, r, 1), 1);
  const std::string expect = std::string("\x01\0\0\0\0", 5) + std::string("\x05\x01\0\0\0R", 6) +
                             std::string("\x08\x01\0\0\0T", 6) + std::string("\x01\0\0\0\0", 5) +
                             std::string("\x05\x01\0\0\0C", 6) + std::string("\x02\0\0\0\0", 5) +
                             std::string("\x03\x01\0\0\0n", 6) +
                             std::string("\x06\x04\0\0\0real", 9) +
                             std::string(
                                 "\x07\x03\0\0\0"
                                 "1.5",
                                 8) +
                             std::string("\x04\0\0\0\0", 5) + std::string("\x02\0\0\0\0", 5);
  EXPECT_EQ(Text(blob), expect);
  delete r;
}

// The child's typed value is added after Sample, so the round trip must carry child values and
// their types, text with '&' included.
TEST(ReadRecord, BinaryParentWithChild) {
  ZnUniRecord* r = Sample();
  r->GetFirstChild()->AddValue("cv", "child & value", 0, "word");
  ZnMemBlob blob;
  WriteRecord(blob, r, 1);
  ZnUniRecord back;
  EXPECT_EQ(ReadRecord(blob, &back, 0, 0), 1);
  EXPECT_TRUE(back.IsEqual(r, nullptr, 0));
  ASSERT_NE(back.GetFirstChild(), nullptr);
  EXPECT_STREQ(back.GetFirstChild()->GetId(), "C");
  EXPECT_STREQ(back.GetFirstChild()->FindValue("cv")->GetValue(), "child & value");
  EXPECT_STREQ(back.GetFirstChild()->FindValue("cv")->GetType(), "word");
  EXPECT_EQ(back.GetFirstChild()->GetNext(), nullptr);
  delete r;
}

TEST(ReadRecord, BinaryResultsAndConsume) {
  ZnUniRecord* r = Sample();
  ZnMemBlob one;
  WriteRecord(one, r, 1);
  // The bytes of exactly one written record, used to check what is consumed and to cut prefixes.
  const std::string record = Text(one);

  // Two records back to back: 2, then 1, consuming each.
  ZnMemBlob two;
  WriteRecord(two, r, 1);
  WriteRecord(two, r, 1);
  ZnUniRecord a, b;
  // With consume set, the first read returns 2 because a second record follows, and removes
  // exactly the first record's bytes.
  EXPECT_EQ(ReadRecord(two, &a, 0, 1), 2);
  EXPECT_EQ(Text(two), record);
  // The last record returns 1 and leaves the blob empty.
  EXPECT_EQ(ReadRecord(two, &b, 0, 1), 1);
  EXPECT_EQ(two.GetLength(), 0u);
  EXPECT_TRUE(a.IsEqual(r, nullptr, 0));
  EXPECT_TRUE(b.IsEqual(r, nullptr, 0));

  // Every cut of a record is incomplete: 0 and the blob unchanged.
  for (std::size_t n = 1; n < record.size(); ++n) {
    ZnMemBlob cut;
    cut.Append(record.data(), std::uint32_t(n));
    ZnUniRecord into;
    EXPECT_EQ(ReadRecord(cut, &into, 0, 1), 0) << n;
    EXPECT_EQ(Text(cut), record.substr(0, n)) << n;
  }

  // A length that runs past the data, and one near 2^32.
  for (const std::string& bad : {std::string("\x01\0\0\0\0\x05\xff\0\0\0ab", 12),
                                 std::string("\x01\0\0\0\0\x05\xff\xff\xff\xff"
                                             "ab",
                                             12)}) {
    ZnMemBlob blob;
    blob.Append(bad.data(), std::uint32_t(bad.size()));
    ZnUniRecord into;
    EXPECT_EQ(ReadRecord(blob, &into, 0, 1), 0);
    EXPECT_EQ(blob.GetLength(), bad.size());
  }
  ZnMemBlob empty;
  ZnUniRecord into;
  // An empty blob, a null target record and an offset at the end of the data all return 0.
  EXPECT_EQ(ReadRecord(empty, &into, 0, 1), 0);
  EXPECT_EQ(ReadRecord(one, nullptr, 0, 1), 0);
  EXPECT_EQ(ReadRecord(one, &into, one.GetLength(), 1), 0);
  delete r;
}

TEST(ReadRecord, BinaryAtAnOffsetAndUnknownItems) {
  ZnUniRecord* r = Sample();
  ZnMemBlob blob;
  blob.Append("xyz", 3);
  WriteRecord(blob, r, 1);
  blob.Append("\x09\x02\0\0\0zz", 7);  // an unknown item after the record
  ZnUniRecord back;
  // Reading starts after "xyz"; the result is 2 because an item follows. Consuming removes
  // everything up to the record's end, the three bytes before the offset included, and leaves the
  // item of unknown code in place.
  EXPECT_EQ(ReadRecord(blob, &back, 3, 1), 2);
  EXPECT_TRUE(back.IsEqual(r, nullptr, 0));
  EXPECT_EQ(Text(blob), std::string("\x09\x02\0\0\0zz", 7));
  delete r;
}

TEST(ReadRecord, TextResults) {
  struct Case {
    const char* what;
    std::string in;
    int consume;
    int result;
    std::string after;
    const char* id;
  } cases[] = {
      {"one record", "<record id=\"a\" >\n</record>\n", 1, 1, "", "a"},
      {"record and more", "<record id=\"a\" ></record>  \n<record id=\"b\" ></record>\n", 1, 2,
       "\n<record id=\"b\" ></record>", "a"},
      {"kept without consume", "<record id=\"a\" ></record> x", 0, 2,
       "<record id=\"a\" ></record> x", "a"},
      {"stray text", "junk> <record id=\"a\" ></record>", 1, 3, "<record id=\"a\" ></record>",
       nullptr},
      {"no tag", "plain text", 1, 0, "plain text", nullptr},
      {"only <", "<record", 1, 0, "<record", nullptr},
      {"not a record", "<value name=\"x\" ></value>", 1, 0, "<value name=\"x\" ></value>", nullptr},
      {"unterminated body", "<record id=\"a\" ><value name=\"n\" value=\"1\" >", 1, 0,
       "<record id=\"a\" ><value name=\"n\" value=\"1\" >", "a"},
      {"declaration first", "<?xml?><record ></record>", 1, 0, "<?xml?><record ></record>",
       nullptr},
      {"uppercase record", "<RECORD id=\"a\" ><!-- c --><x></RECORD>", 1, 1, "", "a"},
      {"text ends at a 0 byte", std::string("<record id=\"a\" ></record>\0<junk>", 32), 0, 1,
       std::string("<record id=\"a\" ></record>\0<junk>", 32), "a"},
      {"empty id is absent", "<record id=\"\" type=\"\" ></record>", 1, 1, "", nullptr},
      {"split tag", "<record \nid=\"a\" \n>\n</record>", 1, 1, "", "a"},
      {"line end after the tag name", "<record\nid=\"a\" >\n</record>", 1, 0,
       "<record\nid=\"a\" >\n</record>", nullptr},
  };
  // Each case reads into a fresh record. The cases show that a leading "<?...>" is not skipped, an
  // uppercase RECORD tag is accepted with comments and unknown tags inside ignored, a zero byte
  // ends the text, empty id and type count as absent, and a line end right after the tag name
  // fails. When reading fails, an id parsed before the failure stays set, as the unterminated-body
  // case shows.
  for (const auto& c : cases) {
    ZnMemBlob blob;
    PutText(blob, c.in);
    ZnUniRecord r;
    EXPECT_EQ(ReadRecord(blob, &r, 0, c.consume), c.result) << c.what;
    EXPECT_EQ(Text(blob), c.after) << c.what;
    // Only results other than 0 must leave the id null when no id is expected.
    if (c.id) {
      EXPECT_STREQ(r.GetId(), c.id) << c.what;
    } else if (c.result != 0) {
      EXPECT_EQ(r.GetId(), nullptr) << c.what;
    }
  }
}

TEST(ReadRecord, StrayTextThenRecord) {
  ZnMemBlob blob;
  PutText(blob, "noise > more\n<record id=\"a\" >\n</record>\n");
  ZnUniRecord r;
  // The stray "noise > more\n" is dropped first with result 3 and no id; a second call then reads
  // the record, so a caller loops until it gets 0 or 1.
  EXPECT_EQ(ReadRecord(blob, &r, 0, 1), 3);
  EXPECT_EQ(r.GetId(), nullptr);
  EXPECT_EQ(ReadRecord(blob, &r, 0, 1), 1);
  EXPECT_STREQ(r.GetId(), "a");
}

TEST(ReadRecord, TextValuesAndChildrenInAnyOrder) {
  ZnMemBlob blob;
  // Values and child records interleave; a value with an empty or missing name is dropped, and an
  // empty type is stored as no type.
  PutText(blob,
          "<record id=\"p\" ><value name=\"a\" value=\"1\" ></value>"
          "<record id=\"c1\" ><record id=\"g\" ></record></record>"
          "<value name=\"\" value=\"dropped\" ></value>"
          "<value value=\"no name\" ></value>"
          "<value name=\"b\" type=\"\" ></value>"
          "<record id=\"c2\" ></record></record>");
  ZnUniRecord r;
  EXPECT_EQ(ReadRecord(blob, &r, 0, 0), 1);
  // Only a and b survive as values, while c1 (holding g) and c2 stay children in their order.
  EXPECT_EQ(r.CountValues(), 2);
  EXPECT_STREQ(r.FindValue("a")->GetValue(), "1");
  EXPECT_STREQ(r.FindValue("b")->GetValue(), "");
  EXPECT_EQ(r.FindValue("b")->GetType(), nullptr);
  ASSERT_NE(r.GetFirstChild(), nullptr);
  EXPECT_STREQ(r.GetFirstChild()->GetId(), "c1");
  EXPECT_STREQ(r.GetFirstChild()->GetFirstChild()->GetId(), "g");
  EXPECT_STREQ(r.GetFirstChild()->GetNext()->GetId(), "c2");
}

TEST(ReadRecord, DeepNestingIsReadWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<record >";
  std::string open = text;
  for (int i = 0; i < kDepth; ++i) text += "</record>";

  ZnMemBlob blob;
  PutText(blob, text);
  auto* r = new ZnUniRecord;
  EXPECT_EQ(ReadRecord(blob, r, 0, 1), 1);
  // Starts at 1 to count r itself, so the loop adds the 99999 nested children.
  int depth = 1;
  for (ZnUniRecordBase* at = r->GetFirstChild(); at; at = at->GetFirstChild()) ++depth;
  EXPECT_EQ(depth, kDepth);

  // The same tree in the binary form, written and read back.
  ZnMemBlob binary;
  EXPECT_EQ(WriteRecord(binary, r, 1), 1);
  auto* back = new ZnUniRecord;
  // The binary copy of the 100000-level tree must also read back equal, without consuming.
  EXPECT_EQ(ReadRecord(binary, back, 0, 0), 1);
  EXPECT_TRUE(back->IsEqual(r, nullptr, 0));
  delete back;
  delete r;

  // Cut short: the nested records read so far are destroyed, nothing leaks.
  PutText(blob, open);
  ZnUniRecord cut;
  EXPECT_EQ(ReadRecord(blob, &cut, 0, 1), 0);
  EXPECT_EQ(cut.GetFirstChild(), nullptr);
  std::string items;
  // 100000 items of code 1 and length 0 with nothing closing them must likewise fail with 0.
  for (int i = 0; i < kDepth; ++i) items += std::string("\x01\0\0\0\0", 5);
  ZnMemBlob binaryCut;
  binaryCut.Append(items.data(), std::uint32_t(items.size()));
  ZnUniRecord cutBinary;
  EXPECT_EQ(ReadRecord(binaryCut, &cutBinary, 0, 1), 0);
}

TEST(ReadTag, SplitsAndFailures) {
  struct Case {
    const char* buffer;
    int position;
    int result;
    const char* tag;
    int after;
  } cases[] = {
      {"<a b>rest", 0, 1, "a b", 5}, {"x<a><b>", 4, 1, "b", 7}, {"<a", 0, 0, "", 0},
      {"a>", 0, 0, "", 0},           {"> <a>", 0, 0, "", 0},    {"", 0, 0, "", 0},
      {"<a>", 9, 0, "", 3},          {"<>", 0, 1, "", 2},
  };
  // A success returns 1, the text between '<' and '>' and the position just past '>'. Every
  // failure returns 0 with an empty tag: a missing '>', text without '<', or a '>' before any '<'.
  // A position past the end comes back as the buffer length, 9 becoming 3 for "<a>", and "<>"
  // succeeds with an empty tag.
  for (const auto& c : cases) {
    qsString tag, buffer(c.buffer);
    int position = c.position;
    EXPECT_EQ(ReadTag(nullptr, tag, position, buffer), c.result) << c.buffer;
    EXPECT_STREQ(tag.GetText(), c.tag) << c.buffer;
    EXPECT_EQ(position, c.after) << c.buffer;
  }
}

TEST(ReadTag, RefillsFromTheFile) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::string longTag(600, 'x');
  std::fputs(" id=\"a\"\n>\n<", f);
  std::fputs(longTag.c_str(), f);
  std::fputs(">", f);
  std::rewind(f);
  qsString tag, buffer("junk<record");
  int position = 4;
  // The buffer ends inside "<record", so ReadTag reads on from the file; the line end inside the
  // tag is kept as part of the tag text.
  EXPECT_EQ(ReadTag(f, tag, position, buffer), 1);
  EXPECT_STREQ(tag.GetText(), "record id=\"a\"\n");
  EXPECT_EQ(ReadTag(f, tag, position, buffer), 1);
  // The 600-character tag is longer than one read, yet it is returned in one piece.
  EXPECT_EQ(std::string(tag.GetText()), longTag) << "a tag over several reads is whole";
  // The file has no further '<', so the third call returns 0.
  EXPECT_EQ(ReadTag(f, tag, position, buffer), 0);
  std::fclose(f);
}

TEST(GetAttribute, Rules) {
  struct Case {
    const char* tag;
    const char* name;
    const char* out;
  } cases[] = {
      {"value name=\"n\" value=\"a &amp; b\" ", "value", "a & b"},
      {"record id=\"x\" type=\"t\" ", "type", "t"},
      {"record id=abc\" ", "id", "abc"},
      {"record id=\"open ", "id", ""},
      {"record ID=\"x\" ", "id", ""},
      {"record id=\"\" ", "id", ""},
      {"record idx id=\"y\" ", "id", "y"},
      {"value name=\"n\" ", "value", ""},
      {"table desc=\"&lt;d&gt;\" ", "desc", "<d>"},
  };
  // Attribute names match case-sensitively and only as whole names, so "idx" is not "id". A value
  // without an opening quote is taken up to the next quote, a value without a closing quote gives
  // "", and the entities &amp;, &lt; and &gt; are decoded. out starts as "stale" to show it is
  // cleared whenever nothing is found.
  for (const auto& c : cases) {
    qsString out("stale");
    GetAttribute(c.tag, c.name, out);
    EXPECT_STREQ(out.GetText(), c.out) << c.tag << " / " << c.name;
  }
  qsString out("stale");
  // A null tag also clears out.
  GetAttribute(nullptr, "id", out);
  EXPECT_STREQ(out.GetText(), "");
}

TEST(ReadRecordBody, SharesPositionAndBuffer) {
  qsString buffer("<record id=\"r\" ><value name=\"v\" value=\"1\" ></value></record><next>");
  qsString tag;
  int position = 0;
  ASSERT_EQ(ReadTag(nullptr, tag, position, buffer), 1);
  ZnUniRecord r;
  // ReadRecordBody takes the tag text that ReadTag returned, reads the body from the shared buffer
  // and leaves position just past "</record>", so the next ReadTag finds "next".
  EXPECT_EQ(ReadRecordBody(nullptr, &r, tag.GetText(), position, buffer), 1);
  EXPECT_STREQ(r.GetId(), "r");
  EXPECT_STREQ(r.FindValue("v")->GetValue(), "1");
  EXPECT_EQ(ReadTag(nullptr, tag, position, buffer), 1);
  EXPECT_STREQ(tag.GetText(), "next");
  // At the end of the buffer there is no body to read, so it returns 0, and a null record returns
  // 0 as well.
  EXPECT_EQ(ReadRecordBody(nullptr, &r, "record", position, buffer), 0);
  EXPECT_EQ(ReadRecordBody(nullptr, nullptr, "record", position, buffer), 0);
}

}  // namespace
