/*
 * Implements ZnUniRecord: a record owns its value list, its id and type texts and its child chain,
 * while the destructor never follows the sibling link. Tree walks for destruction, cloning and
 * comparison run on explicit stacks or by splicing lists, so depth costs heap rather than call
 * stack. Typed reads and writes convert through the value texts, and typed reads check the value's
 * type name. tailHint_ holds a record of the sibling chain from which AppendSibling starts
 * walking, and SetNext drops it. Free functions clone, sort and destroy whole chains.
 */
#include "unirecord/uni_record.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qs_string/format.h"

using unirecord::internal::CopyText;
using unirecord::internal::ReplaceText;
using unirecord::internal::SameText;

namespace {

// atol as the record's typed reads need it: a 32-bit result that saturates
// instead of wrapping when the text holds a larger number.
std::int32_t ParseLong(const char* text) {
  // strtoll stops at the first non-digit and gives 0 when there is no number; for example,
  // "3000000000" becomes INT32_MAX, 2147483647.
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return std::int32_t(v);
}

// A value with no type, or an empty one, counts as both integer and real, so untyped values can be
// read either way.
bool IsIntegerType(const char* type) {
  return !type || !*type || CompareTextNoCase(type, "integer") == 0 ||
         CompareTextNoCase(type, "long") == 0;
}

bool IsRealType(const char* type) {
  return !type || !*type || CompareTextNoCase(type, "real") == 0 ||
         CompareTextNoCase(type, "double") == 0;
}

const char* KeyOf(const ZnUniRecordBase* record, const char* valueName) {
  const char* key;
  if (valueName) {
    const ZnUniValueBase* v = record->FindValue(valueName);
    key = v ? v->GetValue() : nullptr;
  } else {
    key = record->GetId();
  }
  // A missing key, meaning no such value or no id, sorts as the empty text.
  return key ? key : "";
}

// True when the ignore record holds a non-empty value under the value's name.
bool IsIgnored(const ZnUniValueBase* value, const ZnUniRecordBase* ignore) {
  if (!ignore) return false;
  const ZnUniValueBase* v = ignore->FindValue(value->GetName());
  // The ignore record acts as a set of names, matched without case as FindValue does; any
  // non-empty text marks its name as ignored.
  return v && v->GetValue() && *v->GetValue();
}

// Ids, types and values of two records, without their children.
bool SameOwnContent(const ZnUniRecordBase* a, const ZnUniRecordBase* b,
                    const ZnUniRecordBase* ignore, double tolerance) {
  if (!SameText(a->GetId(), b->GetId()) || !SameText(a->GetType(), b->GetType())) return false;
  const ZnUniValueBase* va = a->GetFirstValue();
  const ZnUniValueBase* vb = b->GetFirstValue();
  for (;;) {
    while (va && IsIgnored(va, ignore)) va = va->GetNext();
    while (vb && IsIgnored(vb, ignore)) vb = vb->GetNext();
    // When one side runs out first, the name of the other side's next value is printed to stdout
    // before the records are reported unequal.
    if (!va || !vb) {
      if (va) std::printf("Val1 %s\n", va->GetName() ? va->GetName() : "");
      if (vb) std::printf("Val2 %s\n", vb->GetName() ? vb->GetName() : "");
      return !va && !vb;
    }
    const char* ta = va->GetType();
    const char* tb = vb->GetType();
    // Both types must be present and real; an untyped value, although IsRealType accepts it, goes
    // to the value's own IsEqual. For example, "1.0000001" and "1.0" differ by 1e-7 and match
    // within 1e-6.
    if (ta && tb && IsRealType(ta) && IsRealType(tb)) {
      double x = std::atof(va->GetValue() ? va->GetValue() : "");
      double y = std::atof(vb->GetValue() ? vb->GetValue() : "");
      if (std::fabs(x - y) > tolerance) return false;
    } else if (!va->IsEqual(vb)) {
      return false;
    }
    va = va->GetNext();
    vb = vb->GetNext();
  }
}

// A new record with the id, type and (untyped) values of source; no children.
ZnUniRecord* CloneNode(const ZnUniRecordBase* source) {
  auto* copy = new ZnUniRecord;
  if (source->GetId()) copy->SetId(source->GetId());
  if (source->GetType()) copy->SetType(source->GetType());
  // Values are appended with replace off, so repeated names survive in the copy.
  for (const ZnUniValueBase* v = source->GetFirstValue(); v; v = v->GetNext())
    copy->AddValue(v->GetName(), v->GetValue(), 0, nullptr);
  return copy;
}

// Deep copy of one record, breadth by an explicit stack so that depth costs
// heap, not call stack.
ZnUniRecordBase* CloneTree(const ZnUniRecordBase* source) {
  ZnUniRecord* root = CloneNode(source);
  std::vector<std::pair<const ZnUniRecordBase*, ZnUniRecordBase*>> pending;
  pending.emplace_back(source, root);
  // Each popped pair gets its whole child chain copied and linked at once, so the order in which
  // pairs are popped does not change the result; only children are followed, never the source's
  // own next sibling.
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    ZnUniRecordBase* last = nullptr;
    for (const ZnUniRecordBase* c = from->GetFirstChild(); c; c = c->GetNext()) {
      ZnUniRecord* copy = CloneNode(c);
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

}  // namespace

void DestroyRecordChain(ZnUniRecordBase* head) {
  // Children are spliced in front of the pending siblings, so every record
  // is destroyed childless and no destructor recurses.
  ZnUniRecordBase* pending = head;
  while (pending) {
    ZnUniRecordBase* r = pending;
    pending = r->GetNext();
    if (ZnUniRecordBase* children = r->GetFirstChild()) {
      r->SetFirstChild(nullptr);
      ZnUniRecordBase* tail = children;
      while (tail->GetNext()) tail = tail->GetNext();
      // For example, take A with children B and C, followed by D: after A is taken, pending runs
      // B, C, D.
      tail->SetNext(pending);
      pending = children;
    }
    r->SetNext(nullptr);
    delete r;
  }
}

ZnUniRecord::ZnUniRecord() : values_(new ZnUniValueList) {}

ZnUniRecord::~ZnUniRecord() {
  delete values_;
  std::free(id_);
  std::free(type_);
  DestroyRecordChain(firstChild_);
}

void ZnUniRecord::SetId(const char* text) { ReplaceText(id_, text); }

void ZnUniRecord::SetType(const char* text) { ReplaceText(type_, text); }

// text must come from malloc, since it is later released with free; null clears the id.
void ZnUniRecord::AdoptId(char* text) {
  std::free(id_);
  id_ = text;
}

void ZnUniRecord::AdoptType(char* text) {
  std::free(type_);
  type_ = text;
}

int ZnUniRecord::GetString(const char* name, qsString& out) const {
  const ZnUniValueBase* v = FindValue(name);
  if (!v || !v->GetValue()) {
    out = "";
    return 0;
  }
  out = v->GetValue();
  return 1;
}

int ZnUniRecord::GetValueLength(const char* name) const {
  const ZnUniValueBase* v = FindValue(name);
  return v ? v->GetValueLength() : 0;
}

int ZnUniRecord::GetTextValue(const char* name, char* buffer, std::size_t size) const {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  const ZnUniValueBase* v = FindValue(name);
  if (!v || !v->GetValue()) return 0;
  std::size_t n = std::strlen(v->GetValue());
  // With size 6, "hello" (5 bytes plus terminator) is copied, but "hello!" is not.
  if (n >= size) return 0;
  std::memcpy(buffer, v->GetValue(), n + 1);
  return 1;
}

int ZnUniRecord::GetDouble(const char* name, double& out) const {
  // On a 0 return out keeps this fixed value. A value typed "integer" is refused, and text that is
  // not a number still returns 1 with atof's 0.
  out = -98765432.1;
  const ZnUniValueBase* v = FindValue(name);
  if (!v || !v->GetValue() || !IsRealType(v->GetType())) return 0;
  out = std::atof(v->GetValue());
  return 1;
}

int ZnUniRecord::GetLong(const char* name, std::int32_t& out) const {
  out = 0;
  const ZnUniValueBase* v = FindValue(name);
  if (!v || !v->GetValue() || !IsIntegerType(v->GetType())) return 0;
  out = ParseLong(v->GetValue());
  return 1;
}

int ZnUniRecord::GetDword(const char* name, std::uint32_t& out) const {
  std::int32_t value;
  int ok = GetLong(name, value);
  // out is set even on failure, to 0; a negative value wraps modulo 2^32, so -1 gives 4294967295.
  out = std::uint32_t(value);
  return ok;
}

int ZnUniRecord::GetInt(const char* name, int& out) const {
  std::int32_t value;
  int ok = GetLong(name, value);
  out = value;
  return ok;
}

int ZnUniRecord::CompareTo(const ZnUniRecordBase* other, const char* valueName,
                           int descending) const {
  if (!other) return 0;
  // The keys are compared in place, so texts of any length sort correctly.
  int result = NaturalCompare(KeyOf(this, valueName), KeyOf(other, valueName));
  return descending ? -result : result;
}

int ZnUniRecord::IsEqual(const ZnUniRecordBase* other, const ZnUniRecordBase* ignore,
                         double tolerance) const {
  if (!other) return 0;
  struct Pair {
    const ZnUniRecordBase* a;
    const ZnUniRecordBase* b;  // null: child chains of unequal length
    double tolerance;
  };
  // Depth first in the order a recursive walk would take, on a heap stack.
  std::vector<Pair> pending{{this, other, tolerance}};
  std::vector<Pair> children;
  while (!pending.empty()) {
    Pair p = pending.back();
    pending.pop_back();
    if (!p.b) return 0;
    if (!SameOwnContent(p.a, p.b, ignore, p.tolerance)) return 0;
    children.clear();
    const ZnUniRecordBase* ca = p.a->GetFirstChild();
    const ZnUniRecordBase* cb = p.b->GetFirstChild();
    // Only the top pair uses the caller's tolerance; every child pair is compared with 1e-6.
    for (; ca && cb; ca = ca->GetNext(), cb = cb->GetNext()) children.push_back({ca, cb, 1e-6});
    // The null marker goes below this record's child pairs, so those children are all compared
    // before the length mismatch ends the walk with 0.
    if (ca || cb) pending.push_back({p.a, nullptr, 0});
    // Children are pushed in reverse so the first child is popped first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
  return 1;
}

void ZnUniRecord::StoreValue(const char* name, const char* text, int replace, const char* type,
                             bool first) {
  if (replace) {
    // Replacing changes the text of the first same-named value in place; its position and type
    // stay, and the type argument is ignored.
    if (ZnUniValueBase* existing = FindValue(name)) {
      existing->SetValue(text);
      return;
    }
  }
  auto* v = new ZnUniValue(CopyText(name), CopyText(text), type ? CopyText(type) : nullptr);
  // With first set the value goes to the front of the list, otherwise to the end; names may repeat
  // when replace is clear.
  if (first) {
    values_->Prepend(v);
  } else {
    values_->Append(v);
  }
}

void ZnUniRecord::AddValue(const char* name, const char* text, int replace, const char* type) {
  StoreValue(name, text, replace, type, false);
}

void ZnUniRecord::InsertValue(const char* name, const char* text, int replace, const char* type) {
  StoreValue(name, text, replace, type, true);
}

void ZnUniRecord::AddShort(const char* name, std::int16_t value, int replace, const char* type) {
  qsString text;
  Format(text, "%d", int(value));
  AddValue(name, text.GetText(), replace, type);
}

void ZnUniRecord::AddLong(const char* name, std::int32_t value, int replace, const char* type) {
  qsString text;
  Format(text, "%ld", value);  // the format engine's 'l' reads 32 bits
  AddValue(name, text.GetText(), replace, type);
}

void ZnUniRecord::AddULong(const char* name, std::uint32_t value, int replace, const char* type) {
  qsString text;
  Format(text, "%lu", value);
  AddValue(name, text.GetText(), replace, type);
}

void ZnUniRecord::AddInt(const char* name, int value, int replace, const char* type) {
  qsString text;
  Format(text, "%d", value);
  AddValue(name, text.GetText(), replace, type);
}

void ZnUniRecord::AddDouble(const char* name, double value, int replace, const char* type) {
  int decimals = 0;
  double magnitude = std::fabs(value);
  // Zero and non-finite values keep 0 decimals.
  if (magnitude != 0 && std::isfinite(magnitude)) {
    // decimals keeps about 15 significant digits. For example, 123.456 has ceil(log10) 3, so it
    // gets 12 decimals, "123.456000000000", which is trimmed to "123.456". From 1e15 up no
    // decimals remain, and tiny values stop at 20.
    double wanted = 15 - std::ceil(std::log10(magnitude));
    decimals = wanted < 0 ? 0 : wanted > 20 ? 20 : int(wanted);
  }
  qsString text;
  Format(text, "%.*f", decimals, value);
  const char* t = text.GetText();
  // Zeros are trimmed only after a '.', so a whole number such as "100" keeps its digits.
  if (std::strchr(t, '.')) {
    std::uint32_t n = text.GetLength();
    while (n > 0 && t[n - 1] == '0') --n;
    text.Truncate(n);
  }
  AddValue(name, text.GetText(), replace, type);
}

ZnUniRecordBase* ZnUniRecord::FindRecord(const char* id, const char* type) {
  if (!id && !type) return nullptr;
  // Only this record and its following siblings are searched, not children; a null id or type is
  // not checked, and a record without an id never matches a given id.
  for (ZnUniRecordBase* r = this; r; r = r->GetNext()) {
    if (id && (!r->GetId() || CompareTextNoCase(r->GetId(), id) != 0)) continue;
    if (!type) return r;
    if (r->GetType() && CompareTextNoCase(r->GetType(), type) == 0) return r;
  }
  return nullptr;
}

ZnUniRecordBase* ZnUniRecord::GetSibling(int n) {
  if (n < 0) return nullptr;
  ZnUniRecordBase* r = this;
  while (r && n-- > 0) r = r->GetNext();
  return r;
}

void ZnUniRecord::AppendSibling(ZnUniRecordBase* record) {
  if (!record || record == this) return;
  // tailHint_ need only be some record of this chain, because the walk goes on from it to the last
  // record.
  ZnUniRecordBase* last = tailHint_ ? tailHint_ : this;
  while (last->GetNext()) {
    if (last == record) return;  // already in this chain
    last = last->GetNext();
  }
  // Walk the appended part first: when it leads back into this chain, linking
  // it would close a loop.
  ZnUniRecordBase* end = record;
  for (;;) {
    // Any chain that enters this one runs on to its last record, so meeting last or this catches a
    // join at any point, not only at the tail.
    if (end == last || end == this) return;
    if (!end->GetNext()) break;
    end = end->GetNext();
  }
  last->SetNext(record);
  // The next append starts its walk at the new tail instead of the old one.
  tailHint_ = end;
}

void ZnUniRecord::RemoveSibling(ZnUniRecordBase* record, int destroy) {
  if (!record || record == this) return;
  ZnUniRecordBase* previous = this;
  while (previous->GetNext() && previous->GetNext() != record) previous = previous->GetNext();
  if (previous->GetNext() != record) return;
  // previous->SetNext drops the hint when previous is this, so the hint is checked first; previous
  // is still in the chain and serves as the new starting point.
  bool hadHint = tailHint_ != nullptr;
  previous->SetNext(record->GetNext());
  record->SetNext(nullptr);
  if (hadHint) tailHint_ = previous;
  // The record is unlinked before deletion, so only it and its children are destroyed, never the
  // records after it.
  if (destroy) delete record;
}

int ZnUniRecord::CountSiblings() const {
  int n = 0;
  for (const ZnUniRecordBase* r = this; r; r = r->GetNext()) ++n;
  return n;
}

void ZnUniRecord::SetNext(ZnUniRecordBase* record) {
  next_ = record;
  // A changed link can cut the hinted record off this chain, so the hint is dropped and
  // AppendSibling walks from this.
  tailHint_ = nullptr;
}

ZnUniRecordBase* ZnUniRecord::Clone() const { return CloneTree(this); }

void ZnUniRecord::CopyInto(ZnUniRecordBase* target, int clear) const {
  if (!target) return;
  if (clear && target == this) {
    target->Clear();  // nothing of this record is left to copy
    return;
  }
  if (clear) target->Clear();
  // Values are copied without types. With clear off, replace is on, so same-named values in the
  // target take the source text; with clear on they are appended.
  for (const ZnUniValueBase* v = values_->GetFirst(); v; v = v->GetNext())
    target->AddValue(v->GetName(), v->GetValue(), !clear, nullptr);
  // The whole chain is cloned before any link is made, and the clones go after the target's
  // existing children.
  ZnUniRecordBase* children = CloneChain(firstChild_);
  if (!children) return;
  if (ZnUniRecordBase* existing = target->GetFirstChild()) {
    existing->AppendSibling(children);
  } else {
    target->SetFirstChild(children);
  }
}

ZnUniValueBase* ZnUniRecord::FindValue(const char* name) const {
  if (!name) return nullptr;
  for (ZnUniValueBase* v = values_->GetFirst(); v; v = v->GetNext())
    if (v->GetName() && CompareTextNoCase(v->GetName(), name) == 0) return v;
  return nullptr;
}

void ZnUniRecord::RemoveValue(ZnUniValueBase* value) {
  if (values_->Unlink(value)) delete value;
}

void ZnUniRecord::ReleaseChain() {
  // Every following sibling is deleted with its child tree, then this record itself; no pointer to
  // any of them may be used afterwards.
  ZnUniRecordBase* r = next_;
  next_ = nullptr;
  while (r) {
    ZnUniRecordBase* following = r->GetNext();
    r->SetNext(nullptr);
    delete r;
    r = following;
  }
  delete this;
}

void ZnUniRecord::Clear() {
  // Id and type are kept; only values and children go, and firstChild_ is emptied before the
  // destruction starts.
  delete values_;
  values_ = new ZnUniValueList;
  ZnUniRecordBase* children = firstChild_;
  firstChild_ = nullptr;
  DestroyRecordChain(children);
}

int ZnUniRecord::GetPointer(const char* name, void*& out) const {
  out = nullptr;
  const ZnUniValueBase* v = FindValue(name);
  if (!v || !v->GetValue()) return 0;
  return std::sscanf(v->GetValue(), "%p", &out) == 1 ? 1 : 0;
}

void ZnUniRecord::AddPointer(const char* name, void* value, int replace, const char* type) {
  qsString text;
  Format(text, "%p", value);
  AddValue(name, text.GetText(), replace, type);
}

ZnUniRecordBase* CloneChain(const ZnUniRecordBase* head) {
  ZnUniRecordBase* first = nullptr;
  ZnUniRecordBase* last = nullptr;
  for (const ZnUniRecordBase* r = head; r; r = r->GetNext()) {
    ZnUniRecordBase* copy = CloneTree(r);
    if (last) {
      last->SetNext(copy);
    } else {
      first = copy;
    }
    last = copy;
  }
  return first;
}

int SortRecords(ZnUniRecordBase*& head, const char* valueName, int descending) {
  int count = 0;
  for (ZnUniRecordBase* r = head; r; r = r->GetNext()) ++count;
  // An empty chain is left alone; a single record needs no pass and returns 1.
  if (count == 0) return 0;
  // Cuts the first n records off *chain and returns them; *chain keeps the rest.
  auto take = [](ZnUniRecordBase*& chain, long n) {
    ZnUniRecordBase* part = chain;
    ZnUniRecordBase* last = nullptr;
    while (chain && n-- > 0) {
      last = chain;
      chain = chain->GetNext();
    }
    if (last) last->SetNext(nullptr);
    return part;
  };
  // Runs double each pass. Five records merge as pairs (1,2)(3,4)(5), then (1-2,3-4)(5), then
  // (1-4,5), and run 8 stops the loop.
  for (long run = 1; run < count; run *= 2) {
    ZnUniRecordBase* rest = head;
    ZnUniRecordBase* sortedHead = nullptr;
    ZnUniRecordBase* sortedTail = nullptr;
    auto put = [&](ZnUniRecordBase* r) {
      if (sortedTail) {
        sortedTail->SetNext(r);
      } else {
        sortedHead = r;
      }
      sortedTail = r;
    };
    while (rest) {
      ZnUniRecordBase* a = take(rest, run);
      ZnUniRecordBase* b = take(rest, run);
      // A record of b goes before the first record of a that compares
      // greater than it; ties keep a's record first.
      while (a && b) {
        if (a->CompareTo(b, valueName, descending) > 0) {
          ZnUniRecordBase* next = b->GetNext();
          put(b);
          b = next;
        } else {
          ZnUniRecordBase* next = a->GetNext();
          put(a);
          a = next;
        }
      }
      for (ZnUniRecordBase* r = a ? a : b; r;) {
        ZnUniRecordBase* next = r->GetNext();
        put(r);
        r = next;
      }
    }
    sortedTail->SetNext(nullptr);
    head = sortedHead;
  }
  return count;
}
