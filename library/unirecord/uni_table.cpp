/*
 * Implements the concrete table, which owns malloc'd id, type and description texts and a chain of
 * records, and links to further tables through a single next pointer. The table a call is made on
 * is the head of its chain. AppendTable, RemoveTable and FindTable walk the chain from the head
 * through GetNext. The destructor frees only this table's own texts and records, never the tables
 * after it. A whole chain is therefore freed through ReleaseChain on its head, while RemoveTable
 * deletes one table after unlinking it.
 */
#include "unirecord/uni_table.h"

#include <cstdlib>

using unirecord::internal::ReplaceText;

ZnUniTable::~ZnUniTable() {
  DestroyRecordChain(firstRecord_);
  std::free(id_);
  std::free(type_);
  std::free(desc_);
}

void ZnUniTable::SetId(const char* text) { ReplaceText(id_, text); }

void ZnUniTable::SetType(const char* text) { ReplaceText(type_, text); }

void ZnUniTable::SetDesc(const char* text) { ReplaceText(desc_, text); }

void ZnUniTable::AppendTable(ZnUniTableBase* table) {
  // Only a lone table is linked. A table that already has a successor would bring its own chain
  // along, and linking the head to itself would make a cycle. Both are refused, as is null.
  if (!table || table == this || table->GetNext()) return;
  ZnUniTableBase* last = this;
  while (last->GetNext()) {
    last = last->GetNext();
    if (last == table) return;  // already the end of this chain
  }
  // For a chain A -> B, A.AppendTable(C) walks to B and gives A -> B -> C. A.AppendTable(B) stops
  // at the check above, because B is the end of the chain.
  last->SetNext(table);
}

void ZnUniTable::AddRecord(ZnUniRecordBase* record) {
  if (!record) return;
  if (firstRecord_) {
    // The head's tail hint keeps repeated appends from walking the chain.
    firstRecord_->AppendSibling(record);
  } else {
    // The first record becomes the head, and every later record is linked through the head's
    // AppendSibling.
    firstRecord_ = record;
  }
}

void ZnUniTable::RemoveTable(ZnUniTableBase* table) {
  if (!table || table == this) return;
  // The walk keeps the predecessor, so a match can be unlinked by pointing the predecessor past
  // it. The head itself is refused above, so it never matches here.
  for (ZnUniTableBase* previous = this; previous->GetNext(); previous = previous->GetNext()) {
    if (previous->GetNext() != table) continue;
    previous->SetNext(table->GetNext());
    // The removed table is cut loose before deletion, so it holds no link back into the chain it
    // left.
    table->SetNext(nullptr);
    delete table;
    return;
  }
}

ZnUniTableBase* ZnUniTable::FindTable(const char* id, const char* type) {
  // With neither key given, nothing can match.
  if (!id && !type) return nullptr;
  for (ZnUniTableBase* t = this; t; t = t->GetNext()) {
    // When an id is given, tables with no id or another id are skipped. The comparison ignores
    // case, so "A" matches a table with id "a".
    if (id && (!t->GetId() || CompareTextNoCase(t->GetId(), id) != 0)) continue;
    // With only an id given, the first table whose id matches is the answer. With both given, a
    // table whose id matches but whose type does not is passed over, and the walk goes on.
    if (!type) return t;
    if (t->GetType() && CompareTextNoCase(t->GetType(), type) == 0) return t;
  }
  return nullptr;
}

ZnUniRecordBase* ZnUniTable::FindRecord(const char* id, const char* type) {
  // A table with no records finds nothing. Otherwise the search is done by the head record.
  return firstRecord_ ? firstRecord_->FindRecord(id, type) : nullptr;
}

ZnUniTableBase* ZnUniTable::Clone() const {
  auto* copy = new ZnUniTable;
  if (id_) copy->SetId(id_);
  if (type_) copy->SetType(type_);
  if (desc_) copy->SetDesc(desc_);
  // The records are copied as a chain, but next_ keeps its null default, so the clone is a lone
  // table outside any chain.
  copy->SetFirstRecord(CloneChain(firstRecord_));
  return copy;
}

void ZnUniTable::ReleaseChain() {
  // next_ is cleared before anything is deleted, and each following table is unlinked before its
  // own delete. Every table is thus freed once by this loop and not again by a destructor. The
  // caller must not use the head pointer afterwards.
  ZnUniTableBase* t = next_;
  next_ = nullptr;
  while (t) {
    ZnUniTableBase* following = t->GetNext();
    t->SetNext(nullptr);
    delete t;
    t = following;
  }
  delete this;
}
