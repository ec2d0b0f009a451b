/*
 * Tests the in-memory model: ZnUniValue holds a name, a text and an optional type; ZnUniRecord
 * holds a value list, a sibling chain through GetNext and a child chain through GetFirstChild;
 * ZnUniTable chains hold record chains; ZnMemBlob is the growable byte buffer. Records are heap
 * objects owned through their links: deleting a record destroys its children but not its siblings,
 * and ReleaseChain releases a whole sibling chain from its head. Trees hundreds of thousands of
 * levels deep check that destroying, cloning, comparing and sorting do not need one stack frame
 * per level.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "unirecord/mem_blob.h"
#include "unirecord/uni_record.h"
#include "unirecord/uni_table.h"

namespace {

// Counts destructions, to show what a destroy reaches.
int g_destroyed = 0;
// The base destructor is virtual, so a delete through a ZnUniRecordBase pointer is counted too.
struct CountedRecord : ZnUniRecord {
  ~CountedRecord() override { ++g_destroyed; }
};

// Joins the ids along the sibling chain with commas, writing "-" for a record without an id.
std::string Ids(ZnUniRecordBase* head) {
  std::string out;
  for (ZnUniRecordBase* r = head; r; r = r->GetNext()) {
    if (!out.empty()) out += ",";
    out += r->GetId() ? r->GetId() : "-";
  }
  return out;
}

// Builds heap records in list order and links them through the head; an empty list gives nullptr,
// and the caller releases the chain with ReleaseChain.
ZnUniRecordBase* Chain(std::initializer_list<const char*> ids) {
  ZnUniRecordBase* head = nullptr;
  for (const char* id : ids) {
    auto* r = new ZnUniRecord;
    r->SetId(id);
    if (head) {
      head->AppendSibling(r);
    } else {
      head = r;
    }
  }
  return head;
}

TEST(UniValue, SettersCopyAndNullType) {
  ZnUniValue v;
  EXPECT_EQ(v.GetValue(), nullptr);
  EXPECT_EQ(v.GetValueLength(), 0);
  std::string name = "n";
  v.SetName(name.c_str());
  // Changing the source string afterwards must not change the stored name, so SetName copies its
  // text.
  name[0] = 'x';
  EXPECT_STREQ(v.GetName(), "n");
  // A null value is stored as "", while a null type stays null.
  v.SetValue(nullptr);
  EXPECT_STREQ(v.GetValue(), "");
  v.SetValue("abc");
  EXPECT_EQ(v.GetValueLength(), 3);
  // Setting a value from its own text must keep it intact.
  v.SetValue(v.GetValue());  // its own text
  EXPECT_STREQ(v.GetValue(), "abc");
  v.SetType("real");
  EXPECT_STREQ(v.GetType(), "real");
  v.SetType(nullptr);
  EXPECT_EQ(v.GetType(), nullptr);

  ZnUniValue w;
  w.SetName("n");
  w.SetValue("abc");
  // IsEqual compares name, text and type; null and "" are different types, and a null other gives
  // false.
  EXPECT_TRUE(v.IsEqual(&w));
  w.SetType("");
  EXPECT_FALSE(v.IsEqual(&w)) << "an empty type is not an absent type";
  EXPECT_FALSE(v.IsEqual(nullptr));
}

TEST(UniRecord, AddValueReplaceAndDuplicates) {
  ZnUniRecord r;
  // Name lookups ignore case. AddValue with replace 0 appends a second "key"; with replace 1 it
  // changes the text of the first match and keeps that value's type.
  r.AddValue("Key", "one", 0, "integer");
  r.AddValue("key", "two", 0, nullptr);
  EXPECT_EQ(r.CountValues(), 2);
  qsString s;
  EXPECT_EQ(r.GetString("KEY", s), 1);
  EXPECT_STREQ(s.GetText(), "one") << "lookups find the first";
  r.AddValue("KEY", "three", 1, "real");
  EXPECT_EQ(r.CountValues(), 2);
  EXPECT_STREQ(r.FindValue("key")->GetValue(), "three");
  EXPECT_STREQ(r.FindValue("key")->GetType(), "integer") << "replace keeps the type";
  // InsertValue puts the value first, and a null text becomes "".
  r.InsertValue("first", nullptr, 0, nullptr);
  EXPECT_STREQ(r.GetFirstValue()->GetName(), "first");
  EXPECT_STREQ(r.GetFirstValue()->GetValue(), "");
  EXPECT_EQ(r.GetValueList()->GetLast()->GetValue(), std::string("two"));
  EXPECT_EQ(r.FindValue(nullptr), nullptr);
  // A missing name returns 0 and clears s.
  EXPECT_EQ(r.GetString("missing", s), 0);
  EXPECT_STREQ(s.GetText(), "");

  r.RemoveValue(r.FindValue("first"));
  // After the last value is removed, AddValue must still append at the new end.
  r.RemoveValue(r.GetValueList()->GetLast());
  EXPECT_EQ(r.CountValues(), 1);
  r.AddValue("after", "x", 0, nullptr);
  EXPECT_STREQ(r.GetValueList()->GetLast()->GetName(), "after");
  ZnUniValue stranger;
  r.RemoveValue(&stranger);  // not in the list: nothing happens
  EXPECT_EQ(r.CountValues(), 2);
}

TEST(UniRecord, TypedReads) {
  ZnUniRecord r;
  r.AddValue("int", "42", 0, "integer");
  r.AddValue("long", "-7", 0, "LONG");
  r.AddValue("real", "2.5", 0, "real");
  r.AddValue("dbl", "3.5", 0, "Double");
  r.AddValue("plain", "12", 0, nullptr);
  r.AddValue("empty", "13", 0, "");
  r.AddValue("abc", "abc", 0, nullptr);
  r.AddValue("word", "5", 0, "text");
  r.AddValue("huge", "99999999999", 0, nullptr);

  struct Case {
    const char* name;
    int intOk;
    int intValue;
    int doubleOk;
    double doubleValue;
  } cases[] = {
      {"int", 1, 42, 0, -98765432.1},
      {"long", 1, -7, 0, -98765432.1},
      {"real", 0, 0, 1, 2.5},
      {"dbl", 0, 0, 1, 3.5},
      {"plain", 1, 12, 1, 12},
      {"empty", 1, 13, 1, 13},
      {"abc", 1, 0, 1, 0},
      {"word", 0, 0, 0, -98765432.1},
      {"missing", 0, 0, 0, -98765432.1},
      {"huge", 1, 2147483647, 1, 99999999999.0},
  };
  // The declared type decides which reads succeed: integer and LONG (matched ignoring case) read
  // as whole numbers only, real and Double only as doubles, a null or empty type as both, and
  // "text" as neither. Text that is not a number still reads as 0 with success, and 99999999999
  // saturates to 2147483647 for the whole-number reads. A failed whole-number read writes 0, and a
  // failed GetDouble writes -98765432.1 instead of leaving x alone.
  for (const auto& c : cases) {
    int i = -1;
    std::int32_t l = -1;
    std::uint32_t d = 1;
    double x = 0;
    EXPECT_EQ(r.GetInt(c.name, i), c.intOk) << c.name;
    EXPECT_EQ(i, c.intValue) << c.name;
    EXPECT_EQ(r.GetLong(c.name, l), c.intOk) << c.name;
    EXPECT_EQ(l, c.intValue) << c.name;
    EXPECT_EQ(r.GetDword(c.name, d), c.intOk) << c.name;
    EXPECT_EQ(d, std::uint32_t(c.intValue)) << c.name;
    EXPECT_EQ(r.GetDouble(c.name, x), c.doubleOk) << c.name;
    EXPECT_DOUBLE_EQ(x, c.doubleValue) << c.name;
  }
}

TEST(UniRecord, NumberWriters) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {100, "100."},
      {0.1, "0.1"},
      {0, "0"},
      {1e-30, "0."},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {1e15, "1000000000000000"},
      {123456.789, "123456.789"},
      {0.00001234, "0.00001234"},
  };
  // AddDouble never uses an exponent: 100 gives "100." and 1e-30 gives "0.", while 0 gives "0" and
  // 1e15 gives sixteen digits with no point.
  for (const auto& c : cases) {
    ZnUniRecord r;
    r.AddDouble("x", c.x, 0, "real");
    EXPECT_STREQ(r.FindValue("x")->GetValue(), c.text) << c.x;
    EXPECT_STREQ(r.FindValue("x")->GetType(), "real");
  }
  ZnUniRecord r;
  // The extremes of each integer width must print in full, sign included.
  r.AddShort("s", -32768, 0, nullptr);
  r.AddLong("l", -2147483647 - 1, 0, nullptr);
  r.AddULong("u", 4294967295u, 0, nullptr);
  r.AddInt("i", 17, 0, "integer");
  EXPECT_STREQ(r.FindValue("s")->GetValue(), "-32768");
  EXPECT_STREQ(r.FindValue("l")->GetValue(), "-2147483648");
  EXPECT_STREQ(r.FindValue("u")->GetValue(), "4294967295");
  EXPECT_STREQ(r.FindValue("i")->GetValue(), "17");
  int x = 0;
  char c = 0;
  void* p = &x;
  r.AddPointer("p", p, 0, nullptr);
  // With replace 1 the second pointer overwrites the first under the same name.
  r.AddPointer("p", &c, 1, nullptr);
  void* back = nullptr;
  EXPECT_EQ(r.GetPointer("p", back), 1);
  EXPECT_EQ(back, static_cast<void*>(&c));
  back = &x;
  // A missing name returns 0 and sets the output pointer to null.
  EXPECT_EQ(r.GetPointer("nothing", back), 0);
  EXPECT_EQ(back, nullptr);
}

TEST(UniRecord, GetTextValueIsBounded) {
  ZnUniRecord r;
  std::string longText(1000, 'a');
  r.AddValue("short", "abc", 0, nullptr);
  r.AddValue("long", longText.c_str(), 0, nullptr);
  char buffer[8];
  std::memset(buffer, 'z', sizeof buffer);
  // The text is copied only when it and its terminator fit: "1234567" fits in 8 bytes, while
  // "12345678" and the 1000-character text return 0 and leave an empty string.
  EXPECT_EQ(r.GetTextValue("short", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(r.GetTextValue("long", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "") << "a text that does not fit is not cut";
  r.AddValue("exact", "1234567", 0, nullptr);
  EXPECT_EQ(r.GetTextValue("exact", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "1234567");
  r.AddValue("over", "12345678", 0, nullptr);
  EXPECT_EQ(r.GetTextValue("over", buffer, sizeof buffer), 0);
  EXPECT_EQ(r.GetTextValue("missing", buffer, sizeof buffer), 0);
  // A null buffer returns 0; GetValueLength gives the full text length, or 0 for a missing name.
  EXPECT_EQ(r.GetTextValue("short", nullptr, 0), 0);
  EXPECT_EQ(r.GetValueLength("long"), 1000);
  EXPECT_EQ(r.GetValueLength("missing"), 0);
}

TEST(UniRecord, FindRecordRules) {
  ZnUniRecordBase* head = Chain({"a", "b", "B", "c"});
  head->GetSibling(2)->SetType("Kind");
  head->GetSibling(3)->SetType("kind");
  // FindRecord searches from the head and returns the first record whose id and type both match,
  // ignoring case for each; a null argument matches anything, but both null finds nothing.
  EXPECT_EQ(head->FindRecord(nullptr, nullptr), nullptr);
  EXPECT_EQ(head->FindRecord("b", nullptr), head->GetSibling(1));
  EXPECT_EQ(head->FindRecord("b", "KIND"), head->GetSibling(2));
  EXPECT_EQ(head->FindRecord(nullptr, "kind"), head->GetSibling(2));
  EXPECT_EQ(head->FindRecord("a", "kind"), nullptr);
  EXPECT_EQ(head->FindRecord("zz", nullptr), nullptr);
  // GetSibling counts from 0 at the head, and indexes past either end give null.
  EXPECT_EQ(head->GetSibling(4), nullptr);
  EXPECT_EQ(head->GetSibling(-1), nullptr);
  EXPECT_EQ(head->CountSiblings(), 4);
  head->ReleaseChain();
}

TEST(UniRecord, ChainEditing) {
  ZnUniRecordBase* head = Chain({"a", "b", "c"});
  ZnUniRecordBase* more = Chain({"d", "e"});
  head->AppendSibling(more);
  EXPECT_EQ(Ids(head), "a,b,c,d,e");
  // Each of these three appends names a record already in the chain and must be ignored, or the
  // chain would loop.
  head->AppendSibling(head);                 // itself
  head->AppendSibling(head->GetSibling(4));  // already its end
  head->AppendSibling(head->GetSibling(2));  // already inside
  EXPECT_EQ(Ids(head), "a,b,c,d,e") << "appending a record of the chain must not close a loop";

  ZnUniRecordBase* c = head->GetSibling(2);
  // With 0, RemoveSibling only unlinks c and clears its next link, so c can be appended again.
  head->RemoveSibling(c, 0);
  EXPECT_EQ(Ids(head), "a,b,d,e");
  EXPECT_EQ(c->GetNext(), nullptr);
  head->AppendSibling(c);  // the tail hint moved back stays usable
  EXPECT_EQ(Ids(head), "a,b,d,e,c");
  // With 1 the removed last record is released; removing the head itself or a record not in the
  // chain does nothing.
  head->RemoveSibling(head->GetSibling(4), 1);
  head->RemoveSibling(head, 1);  // itself: nothing
  ZnUniRecord stranger;
  head->RemoveSibling(&stranger, 1);  // not found: nothing
  auto* f = new ZnUniRecord;
  f->SetId("f");
  head->AppendSibling(f);
  EXPECT_EQ(Ids(head), "a,b,d,e,f");
  head->ReleaseChain();
}

TEST(UniRecord, DestroyReachesChildrenNotSiblings) {
  g_destroyed = 0;
  auto* parent = new CountedRecord;
  auto* sibling = new CountedRecord;
  parent->SetNext(sibling);
  auto* child = new CountedRecord;
  child->SetFirstChild(new CountedRecord);
  child->AppendSibling(new CountedRecord);
  parent->SetFirstChild(child);
  // Deleting parent reaches child, child's own child and child's sibling, 4 records with parent
  // itself, but not parent's sibling.
  delete parent;
  EXPECT_EQ(g_destroyed, 4);
  EXPECT_EQ(sibling->GetNext(), nullptr);
  sibling->ReleaseChain();
  // ReleaseChain on the one-record chain releases sibling, the fifth.
  EXPECT_EQ(g_destroyed, 5);

  g_destroyed = 0;
  auto* r = new CountedRecord;
  r->SetFirstChild(new CountedRecord);
  r->AddValue("v", "1", 0, nullptr);
  // Clear drops the values and destroys the one child but keeps the record itself.
  r->Clear();
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(r->CountValues(), 0);
  EXPECT_EQ(r->GetFirstChild(), nullptr);
  delete r;
}

TEST(UniRecord, DeepTreesAreDestroyedClonedAndComparedWithoutRecursion) {
  // Deep enough to overflow the stack with one frame per level.
  constexpr int kDepth = 200000;
  auto* root = new ZnUniRecord;
  ZnUniRecordBase* at = root;
  for (int i = 0; i < kDepth; ++i) {
    auto* child = new ZnUniRecord;
    // Each level holds a distinct "level" value, so cloning and comparing must look at every
    // level.
    child->AddInt("level", i, 0, nullptr);
    at->SetFirstChild(child);
    at = child;
  }
  ZnUniRecordBase* copy = root->Clone();
  EXPECT_TRUE(root->IsEqual(copy, nullptr, 0));
  at->AddValue("leaf", "x", 0, nullptr);
  // A change at the deepest record alone must make the trees unequal, so the comparison reaches
  // the bottom.
  EXPECT_FALSE(root->IsEqual(copy, nullptr, 0));
  delete copy;
  delete root;
}

TEST(UniRecord, SortRecordsNaturalAndStable) {
  ZnUniRecordBase* head = Chain({"item2", "item10", "Item3"});
  // Without a key, ids are compared ignoring case and with digit runs as numbers, so item2 < Item3
  // < item10; 1 sorts descending. The return value is the record count.
  EXPECT_EQ(SortRecords(head, nullptr, 0), 3);
  EXPECT_EQ(Ids(head), "item2,Item3,item10");
  EXPECT_EQ(SortRecords(head, nullptr, 1), 3);
  EXPECT_EQ(Ids(head), "item10,Item3,item2");
  head->ReleaseChain();

  // Equal keys keep their order; absent values sort as the empty text.
  const char* keys[] = {"b", "a", "b", "a", nullptr, "c", "a", "b", "a"};
  ZnUniRecordBase* h = nullptr;
  for (int i = 0; i < 9; ++i) {
    auto* r = new ZnUniRecord;
    r->SetId(std::to_string(i).c_str());
    if (keys[i]) r->AddValue("key", keys[i], 0, nullptr);
    if (h) {
      h->AppendSibling(r);
    } else {
      h = r;
    }
  }
  // Records without the key sort as "", and equal keys keep their chain order in both directions,
  // as 0, 2 and 7 show. head is passed by reference and updated to the new first record.
  EXPECT_EQ(SortRecords(h, "key", 0), 9);
  EXPECT_EQ(Ids(h), "4,1,3,6,8,0,2,7,5");
  EXPECT_EQ(SortRecords(h, "key", 1), 9);
  EXPECT_EQ(Ids(h), "5,0,2,7,1,3,6,8,4");
  auto* tail = new ZnUniRecord;
  h->AppendSibling(tail);  // the chain stays appendable after sorting
  EXPECT_EQ(h->CountSiblings(), 10);
  h->ReleaseChain();

  ZnUniRecordBase* empty = nullptr;
  // An empty chain sorts nothing and returns 0.
  EXPECT_EQ(SortRecords(empty, nullptr, 0), 0);
}

TEST(UniRecord, CompareToLongKeys) {
  // Keys longer than any fixed buffer still decide the order by their tails.
  std::string common(400, 'k');
  ZnUniRecord a, b;
  a.SetId((common + "9").c_str());
  b.SetId((common + "10").c_str());
  // After the 400-character common prefix, 9 sorts before 10; the descending flag reverses the
  // sign.
  EXPECT_LT(a.CompareTo(&b, nullptr, 0), 0);
  EXPECT_GT(a.CompareTo(&b, nullptr, 1), 0);
  a.AddValue("v", (common + "b").c_str(), 0, nullptr);
  b.AddValue("v", (common + "a").c_str(), 0, nullptr);
  EXPECT_GT(a.CompareTo(&b, "v", 0), 0);
  // A null other record compares as 0.
  EXPECT_EQ(a.CompareTo(nullptr, "v", 0), 0);
}

TEST(UniRecord, CloneAndCopyInto) {
  ZnUniRecord r;
  r.SetId("R");
  r.SetType("T");
  r.AddValue("n", "1.5", 0, "real");
  auto* child = new ZnUniRecord;
  child->SetId("C");
  child->AddValue("m", "x", 0, "word");
  r.SetFirstChild(child);

  // Clone copies the children too, as new records, but the copies carry no value types.
  ZnUniRecordBase* copy = r.Clone();
  EXPECT_STREQ(copy->GetId(), "R");
  EXPECT_STREQ(copy->GetType(), "T");
  EXPECT_STREQ(copy->GetFirstValue()->GetValue(), "1.5");
  EXPECT_EQ(copy->GetFirstValue()->GetType(), nullptr) << "clones drop value types";
  ASSERT_NE(copy->GetFirstChild(), nullptr);
  EXPECT_NE(copy->GetFirstChild(), child);
  EXPECT_STREQ(copy->GetFirstChild()->GetId(), "C");
  EXPECT_EQ(copy->GetFirstChild()->GetFirstValue()->GetType(), nullptr);
  delete copy;

  ZnUniRecord target;
  target.AddValue("n", "old", 0, "integer");
  target.AddValue("keep", "k", 0, nullptr);
  auto* own = new ZnUniRecord;
  own->SetId("own");
  target.SetFirstChild(own);
  // With 0, CopyInto replaces the text of matching values and keeps the target's type and its
  // other values, then appends copies of the source's children after the target's own.
  r.CopyInto(&target, 0);
  EXPECT_EQ(target.CountValues(), 2);
  EXPECT_STREQ(target.FindValue("n")->GetValue(), "1.5");
  EXPECT_STREQ(target.FindValue("n")->GetType(), "integer");
  EXPECT_EQ(Ids(target.GetFirstChild()), "own,C");

  // With 1 the target's values and children are cleared first, so only copies of the source
  // remain.
  r.CopyInto(&target, 1);
  EXPECT_EQ(target.CountValues(), 1);
  EXPECT_EQ(target.FindValue("keep"), nullptr);
  EXPECT_EQ(Ids(target.GetFirstChild()), "C");
  r.CopyInto(nullptr, 1);

  // CopyInto on itself replaces each value by its own text and appends a copy of its child list,
  // doubling it.
  r.CopyInto(&r, 0);  // into itself: values replaced by themselves, children doubled
  EXPECT_EQ(r.CountValues(), 1);
  EXPECT_EQ(Ids(r.GetFirstChild()), "C,C");
  EXPECT_EQ(CloneChain(nullptr), nullptr);
}

TEST(UniRecord, IsEqualRules) {
  auto make = [](const char* real, const char* text) {
    auto* r = new ZnUniRecord;
    r->SetId("id");
    r->AddValue("x", real, 0, "real");
    r->AddValue("t", text, 0, nullptr);
    return r;
  };
  ZnUniRecordBase* a = make("1.000000001", "same");
  ZnUniRecordBase* b = make("1.000000002", "same");
  // Values typed real are compared as numbers within the given tolerance, 1e-9 apart here; untyped
  // values must match exactly.
  EXPECT_TRUE(a->IsEqual(b, nullptr, 1e-6));
  EXPECT_FALSE(a->IsEqual(b, nullptr, 1e-12));
  EXPECT_FALSE(a->IsEqual(nullptr, nullptr, 1));

  b->FindValue("t")->SetValue("other");
  EXPECT_FALSE(a->IsEqual(b, nullptr, 1e-6));
  ZnUniRecord ignore;
  ignore.AddValue("T", "yes", 0, nullptr);
  // Values named in the ignore record are skipped, matched ignoring case, but only while the
  // ignore value's text is not empty.
  EXPECT_TRUE(a->IsEqual(b, &ignore, 1e-6));
  ignore.FindValue("t")->SetValue("");
  EXPECT_FALSE(a->IsEqual(b, &ignore, 1e-6)) << "an empty ignore value ignores nothing";

  ZnUniRecordBase* c = make("1", "same");
  ZnUniRecordBase* d = make("1", "same");
  c->SetType("t");
  EXPECT_FALSE(c->IsEqual(d, nullptr, 1));
  d->SetType("t");
  EXPECT_TRUE(c->IsEqual(d, nullptr, 1));
  d->AddValue("extra", "", 0, nullptr);
  // A value present on only one side makes the records unequal and prints its name to stdout, with
  // Val1 when the receiver has it and Val2 when the argument has it.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(c->IsEqual(d, nullptr, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Val2 extra\n");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(d->IsEqual(c, nullptr, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Val1 extra\n");
  d->RemoveValue(d->FindValue("extra"));

  // Child chains: same length, each pair equal under the fixed tolerance.
  auto* ca = new ZnUniRecord;
  auto* cb = new ZnUniRecord;
  ca->AddValue("r", "1.0000001", 0, "double");
  cb->AddValue("r", "1.0000002", 0, "");
  c->SetFirstChild(ca);
  d->SetFirstChild(cb);
  // Child chains are compared pair by pair with a fixed 1e-6 tolerance whatever is passed, and the
  // child values are compared as numbers with types "double" and "".
  EXPECT_TRUE(c->IsEqual(d, nullptr, 0));
  cb->FindValue("r")->SetValue("1.00001");
  EXPECT_FALSE(c->IsEqual(d, nullptr, 1)) << "children use 1e-6";
  cb->FindValue("r")->SetValue("1.0000001");
  cb->SetNext(new ZnUniRecord);
  // A longer chain on one side makes the records unequal.
  EXPECT_FALSE(c->IsEqual(d, nullptr, 0));
  // The extra record is deleted and unlinked before the chains are compared again.
  delete cb->GetNext();
  cb->SetNext(nullptr);
  EXPECT_TRUE(c->IsEqual(d, nullptr, 0));

  for (ZnUniRecordBase* r : {a, b, c, d}) delete r;
}

TEST(UniTable, ChainAndRecords) {
  auto* t1 = new ZnUniTable;
  auto* t2 = new ZnUniTable;
  auto* t3 = new ZnUniTable;
  t1->SetId("one");
  t2->SetId("two");
  t2->SetType("Kind");
  t3->SetId("three");
  t1->AppendTable(t2);
  t1->AppendTable(t3);
  // Appending a table to itself, or one that already ends the chain, is ignored.
  t1->AppendTable(t1);
  t1->AppendTable(t3);  // already the end: no loop
  EXPECT_EQ(t3->GetNext(), nullptr);
  // FindTable matches id and type ignoring case, needs at least one of them, and searches along
  // the chain from t1.
  EXPECT_EQ(t1->FindTable("TWO", nullptr), t2);
  EXPECT_EQ(t1->FindTable("two", "kind"), t2);
  EXPECT_EQ(t1->FindTable(nullptr, nullptr), nullptr);
  EXPECT_EQ(t1->FindTable(nullptr, "kind"), t2);

  for (const char* id : {"r1", "r2", "r3"}) {
    auto* r = new ZnUniRecord;
    r->SetId(id);
    t1->AddRecord(r);
  }
  EXPECT_EQ(Ids(t1->GetFirstRecord()), "r1,r2,r3");
  EXPECT_EQ(t1->FindRecord("R2", nullptr), t1->GetFirstRecord()->GetNext());
  t1->SetDesc(nullptr);
  // A null description reads back as "".
  EXPECT_STREQ(t1->GetDesc(), "");

  // The clone covers only t1 with copies of its records; it is not linked to t2 or t3.
  ZnUniTableBase* copy = t1->Clone();
  EXPECT_STREQ(copy->GetId(), "one");
  EXPECT_EQ(copy->GetNext(), nullptr);
  EXPECT_EQ(Ids(copy->GetFirstRecord()), "r1,r2,r3");
  EXPECT_NE(copy->GetFirstRecord(), t1->GetFirstRecord());
  copy->Release(copy);

  t1->RemoveTable(t2);
  // RemoveTable unlinks t2, so t1 now points straight to t3.
  EXPECT_EQ(t1->GetNext(), t3);
  t1->ReleaseChain();
}

TEST(MemBlob, GrowthTerminationAndCopyOut) {
  ZnMemBlob blob;
  EXPECT_EQ(blob.GetLength(), 0u);
  // A fresh blob has no bytes, yet GetData returns an empty string rather than nullptr.
  EXPECT_STREQ(blob.GetData(), "");
  ZnMemBlob b;
  EXPECT_EQ(b.Append("abc", 3), 1);
  EXPECT_EQ(b.GetCapacity(), 6u);  // floor((3 + 1) * 3 / 2)
  EXPECT_EQ(b.Append("de", 2), 1);
  EXPECT_EQ(b.GetCapacity(), 6u);
  EXPECT_EQ(b.Append("f", 1), 1);
  EXPECT_EQ(b.GetCapacity(), 10u);  // floor((5 + 1 + 1) * 3 / 2)
  EXPECT_STREQ(b.GetData(), "abcdef");
  qsString out;
  b.CopyOut(1, 3, out);
  EXPECT_STREQ(out.GetText(), "bcd");
  b.CopyOut(4, 3, out);
  // Any range reaching past the data gives "", even when start plus length would overflow 32 bits.
  EXPECT_STREQ(out.GetText(), "") << "a range past the data gives nothing";
  b.CopyOut(0xFFFFFFFFu, 2, out);
  EXPECT_STREQ(out.GetText(), "");
  b.Reset();
  EXPECT_EQ(b.GetLength(), 0u);
  EXPECT_EQ(b.GetCapacity(), 10u);
  // Reset keeps the capacity and zeroes the bytes that were in use.
  EXPECT_EQ(std::memcmp(b.GetData(), "\0\0\0\0\0\0", 6), 0);

  b.AppendTextItem("xyz", 7);
  b.AppendItem(2);
  b.AppendTextItem(nullptr, 5);
  // 13 bytes: 8 for the "xyz" item and 5 for item 2 with length 0; the call with null text added
  // nothing.
  ASSERT_EQ(b.GetLength(), 13u);
  const unsigned char expect[] = {7, 3, 0, 0, 0, 'x', 'y', 'z', 2, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(b.GetData(), expect, sizeof expect), 0);

  // Its own bytes, appended while the block has to move.
  ZnMemBlob self;
  self.Append("0123456789", 10);
  // Each append doubles the data from a source inside the block being grown, 10 to 20, 40, 80 and
  // 160 bytes.
  for (int i = 0; i < 4; ++i) self.Append(self.GetData(), self.GetLength());
  EXPECT_EQ(self.GetLength(), 160u);
  // The last ten bytes must still be the original digits after every move.
  EXPECT_EQ(std::string(self.GetData() + 150), "0123456789");
}

}  // namespace
