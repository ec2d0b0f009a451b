// Any record tree written in either form reads back equal to the original,
// within what each form carries:
// - the text form reads an empty id or type back as absent;
// - both forms read an empty value type back as absent and a value without
//   text back with the empty text;
// - texts never hold '=' (the attribute reader finds "name=" anywhere in a
//   tag) nor the sequence "&#13;" (it reads back as CR LF), so the generator
//   leaves out '=' and '#'.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "unirecord/mem_blob.h"
#include "unirecord/record_forms.h"
#include "unirecord/uni_record.h"

namespace {

class TreeMaker {
 public:
  explicit TreeMaker(unsigned seed) : random_(seed) {}

  ZnUniRecord* Make(int depth) {
    auto* r = new ZnUniRecord;
    if (const char* id = MaybeText()) r->SetId(id);
    if (const char* type = MaybeText()) r->SetType(type);
    int values = Pick(5);
    for (int i = 0; i < values; ++i) {
      std::string name = Text(1);
      int typeKind = Pick(4);  // absent, empty, "real", other text
      std::string type = typeKind == 2 ? "real" : Text(0);
      const char* typeText = typeKind == 0 ? nullptr : typeKind == 1 ? "" : type.c_str();
      if (Pick(6) == 0) {
        r->GetValueList()->Append(
            new ZnUniValue(strdup(name.c_str()), nullptr, typeText ? strdup(typeText) : nullptr));
      } else {
        r->AddValue(name.c_str(), Text(0).c_str(), 0, typeText);
      }
    }
    int children = depth > 0 ? Pick(4) : 0;
    ZnUniRecordBase* last = nullptr;
    for (int i = 0; i < children; ++i) {
      ZnUniRecord* child = Make(depth - 1);
      if (last) {
        last->SetNext(child);
      } else {
        r->SetFirstChild(child);
      }
      last = child;
    }
    return r;
  }

 private:
  int Pick(int n) { return int(random_() % unsigned(n)); }

  std::string Text(std::size_t minimum) {
    static const char* const pieces[] = {"a",  "B", "z",    "0",   "9", " ",       "\t",
                                         "<",  ">", "&",    "\"",  "'", "\r\n",    "\n",
                                         "\r", ".", "amp;", "lt;", "-", "\xc3\xa9"};
    std::string s;
    std::size_t n = minimum + std::size_t(Pick(8));
    for (std::size_t i = 0; i < n; ++i) s += pieces[Pick(int(std::size(pieces)))];
    return s;
  }

  // Absent, empty or a text.
  const char* MaybeText() {
    switch (Pick(3)) {
      case 0:
        return nullptr;
      case 1:
        return "";
      default:
        scratch_ = Text(1);
        return scratch_.c_str();
    }
  }

  std::mt19937 random_;
  std::string scratch_;
};

// The tree as the given form carries it.
ZnUniRecordBase* Expected(const ZnUniRecordBase* original, bool binary) {
  // Clone drops value types; rebuild the values by hand instead.
  std::vector<std::pair<const ZnUniRecordBase*, ZnUniRecord*>> pending;
  auto* root = new ZnUniRecord;
  pending.emplace_back(original, root);
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    auto keep = [&](const char* text) { return text && (binary || *text); };
    if (keep(from->GetId())) to->SetId(from->GetId());
    if (keep(from->GetType())) to->SetType(from->GetType());
    for (const ZnUniValueBase* v = from->GetFirstValue(); v; v = v->GetNext()) {
      const char* type = v->GetType() && *v->GetType() ? v->GetType() : nullptr;
      to->AddValue(v->GetName(), v->GetValue(), 0, type);
    }
    ZnUniRecordBase* last = nullptr;
    for (const ZnUniRecordBase* c = from->GetFirstChild(); c; c = c->GetNext()) {
      auto* copy = new ZnUniRecord;
      if (last) {
        last->SetNext(copy);
      } else {
        to->SetFirstChild(copy);
      }
      last = copy;
      pending.emplace_back(c, copy);
    }
  }
  return root;
}

TEST(RoundTrip, GeneratedTreesInBothForms) {
  TreeMaker maker(20240611);
  for (int i = 0; i < 300; ++i) {
    ZnUniRecord* tree = maker.Make(3);
    for (int binary = 0; binary < 2; ++binary) {
      ZnUniRecordBase* expected = Expected(tree, binary);
      ZnMemBlob blob;
      ASSERT_EQ(WriteRecord(blob, tree, binary), 1);
      ASSERT_EQ(WriteRecord(blob, tree, binary), 1);
      ZnUniRecord first, second;
      EXPECT_EQ(ReadRecord(blob, &first, 0, 1), 2) << "tree " << i << " binary " << binary;
      EXPECT_EQ(ReadRecord(blob, &second, 0, 1), 1) << "tree " << i << " binary " << binary;
      EXPECT_EQ(blob.GetLength(), 0u);
      EXPECT_TRUE(first.IsEqual(expected, nullptr, 0)) << "tree " << i << " binary " << binary;
      EXPECT_TRUE(second.IsEqual(expected, nullptr, 0)) << "tree " << i << " binary " << binary;
      // Value types come back exactly too (IsEqual compares real values by number).
      for (const ZnUniValueBase *a = first.GetFirstValue(), *b = expected->GetFirstValue(); a && b;
           a = a->GetNext(), b = b->GetNext()) {
        EXPECT_TRUE(a->IsEqual(b)) << "tree " << i << " binary " << binary;
      }
      delete expected;
    }
    delete tree;
  }
}

}  // namespace
