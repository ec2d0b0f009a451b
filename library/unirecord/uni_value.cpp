/*
 * Implements the malloc-based text helpers, single values, and the list of a record's values. A
 * setter stores a fresh copy before freeing the old text, and the destructors free with std::free.
 * The list links values through their own next pointers and keeps both ends, so Append does not
 * walk the list. The list owns its values and deletes each one when it is destroyed.
 */
#include "unirecord/uni_value.h"

#include <cstdlib>
#include <cstring>

namespace unirecord::internal {

char* CopyText(const char* text) {
  // Null is stored as "", so after SetValue or SetName the text is null only when malloc fails.
  if (!text) text = "";
  std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

void ReplaceText(char*& slot, const char* text) {
  // Copy first: text may be the slot's own text.
  char* copy = CopyText(text);
  std::free(slot);
  slot = copy;
}

bool SameText(const char* a, const char* b) {
  // Returns true for two nulls and false for null against "". Absent and empty are different
  // texts.
  if (!a || !b) return !a && !b;
  return std::strcmp(a, b) == 0;
}

}  // namespace unirecord::internal

using unirecord::internal::ReplaceText;
using unirecord::internal::SameText;

ZnUniValue::~ZnUniValue() {
  std::free(name_);
  std::free(text_);
  std::free(type_);
}

// The length excludes the terminator: "abc" gives 3. A value whose text was never set gives 0.
int ZnUniValue::GetValueLength() const { return text_ ? int(std::strlen(text_)) : 0; }

void ZnUniValue::SetValue(const char* text) { ReplaceText(text_, text); }

void ZnUniValue::SetName(const char* text) { ReplaceText(name_, text); }

void ZnUniValue::SetType(const char* text) {
  // Unlike the other setters, a null type clears the slot instead of storing "".
  if (!text) {
    std::free(type_);
    type_ = nullptr;
    return;
  }
  ReplaceText(type_, text);
}

int ZnUniValue::IsEqual(const ZnUniValueBase* other) const {
  if (!other) return 0;
  return SameText(name_, other->GetName()) && SameText(text_, other->GetValue()) &&
         SameText(type_, other->GetType());
}

ZnUniValueList::~ZnUniValueList() {
  ZnUniValueBase* v = first_;
  while (v) {
    // The successor is read before the delete, because it can't be read from a freed value.
    ZnUniValueBase* next = v->GetNext();
    delete v;
    v = next;
  }
}

void ZnUniValueList::Append(ZnUniValueBase* value) {
  if (!value) return;
  // Any old link is cleared, so a value taken from another chain does not bring its followers
  // along.
  value->SetNext(nullptr);
  if (last_) {
    last_->SetNext(value);
  } else {
    first_ = value;
  }
  last_ = value;
}

void ZnUniValueList::Prepend(ZnUniValueBase* value) {
  if (!value) return;
  value->SetNext(first_);
  first_ = value;
  // In an empty list, the new value is both first and last.
  if (!last_) last_ = value;
}

int ZnUniValueList::Unlink(ZnUniValueBase* value) {
  if (!value) return 0;
  ZnUniValueBase* previous = nullptr;
  for (ZnUniValueBase* v = first_; v; previous = v, v = v->GetNext()) {
    if (v != value) continue;
    if (previous) {
      previous->SetNext(v->GetNext());
    } else {
      first_ = v->GetNext();
    }
    // Removing the last value moves last_ back to its predecessor, or to null when the list
    // becomes empty, so Append keeps linking at the right end.
    if (last_ == v) last_ = previous;
    v->SetNext(nullptr);
    return 1;
  }
  return 0;
}

int ZnUniValueList::Count() const {
  int n = 0;
  for (ZnUniValueBase* v = first_; v; v = v->GetNext()) ++n;
  return n;
}
