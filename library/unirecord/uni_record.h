// Universal records: an id, a type, ordered named text values and a chain of
// child records; records link into sibling chains.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qs_string/qs_string.h"
#include "unirecord/uni_value.h"

class ZnUniRecordBase {
 public:
  // Virtual operations, in slot order.
  virtual ~ZnUniRecordBase() = default;
  virtual void SetId(const char* text) = 0;
  virtual const char* GetId() const = 0;
  virtual const char* GetType() const = 0;
  virtual void SetType(const char* text) = 0;
  virtual int GetString(const char* name, qsString& out) const = 0;
  virtual int GetValueLength(const char* name) const = 0;
  // Copies the named value's text into buffer (size bytes, terminator
  // included) and returns 1. A missing value, or a text that does not fit,
  // leaves "" in the buffer (when size > 0) and returns 0: a cut text would
  // pass for the real one.
  virtual int GetTextValue(const char* name, char* buffer, std::size_t size) const = 0;
  virtual int GetDouble(const char* name, double& out) const = 0;
  virtual int GetLong(const char* name, std::int32_t& out) const = 0;
  virtual int GetDword(const char* name, std::uint32_t& out) const = 0;
  virtual int GetInt(const char* name, int& out) const = 0;
  virtual int CompareTo(const ZnUniRecordBase* other, const char* valueName,
                        int descending) const = 0;
  virtual int IsEqual(const ZnUniRecordBase* other, const ZnUniRecordBase* ignore,
                      double tolerance) const = 0;
  virtual void AddValue(const char* name, const char* text, int replace, const char* type) = 0;
  virtual void AddShort(const char* name, std::int16_t value, int replace, const char* type) = 0;
  virtual void AddLong(const char* name, std::int32_t value, int replace, const char* type) = 0;
  virtual void AddULong(const char* name, std::uint32_t value, int replace, const char* type) = 0;
  virtual void AddDouble(const char* name, double value, int replace, const char* type) = 0;
  virtual void InsertValue(const char* name, const char* text, int replace, const char* type) = 0;
  virtual void AddInt(const char* name, int value, int replace, const char* type) = 0;
  virtual ZnUniRecordBase* FindRecord(const char* id, const char* type) = 0;
  virtual ZnUniRecordBase* GetSibling(int n) = 0;
  virtual void AppendSibling(ZnUniRecordBase* record) = 0;
  virtual void RemoveSibling(ZnUniRecordBase* record, int destroy) = 0;
  virtual int CountSiblings() const = 0;
  virtual ZnUniValueBase* GetFirstValue() const = 0;
  virtual ZnUniRecordBase* GetFirstChild() const = 0;
  virtual void SetNext(ZnUniRecordBase* record) = 0;
  virtual void SetFirstChild(ZnUniRecordBase* record) = 0;
  virtual ZnUniRecordBase* GetNext() const = 0;
  virtual ZnUniRecordBase* Clone() const = 0;
  virtual void CopyInto(ZnUniRecordBase* target, int clear) const = 0;
  virtual ZnUniValueBase* FindValue(const char* name) const = 0;
  virtual void RemoveValue(ZnUniValueBase* value) = 0;
  virtual void Release(ZnUniRecordBase* record) = 0;
  virtual void ReleaseChain() = 0;
  virtual void Clear() = 0;
  virtual int GetPointer(const char* name, void*& out) const = 0;
  virtual void AddPointer(const char* name, void* value, int replace, const char* type) = 0;
  virtual int CountValues() const = 0;
  virtual ZnUniValueList* GetValueList() = 0;
};

class ZnUniRecord : public ZnUniRecordBase {
 public:
  ZnUniRecord();
  ZnUniRecord(const ZnUniRecord&) = delete;
  ZnUniRecord& operator=(const ZnUniRecord&) = delete;

  // Destroys values, texts and the whole child tree (without recursion, so
  // that a deep tree cannot exhaust the stack); never the next sibling.
  ~ZnUniRecord() override;
  void SetId(const char* text) override;
  const char* GetId() const override { return id_; }
  const char* GetType() const override { return type_; }
  void SetType(const char* text) override;
  int GetString(const char* name, qsString& out) const override;
  int GetValueLength(const char* name) const override;
  int GetTextValue(const char* name, char* buffer, std::size_t size) const override;
  int GetDouble(const char* name, double& out) const override;
  int GetLong(const char* name, std::int32_t& out) const override;
  int GetDword(const char* name, std::uint32_t& out) const override;
  int GetInt(const char* name, int& out) const override;
  int CompareTo(const ZnUniRecordBase* other, const char* valueName, int descending) const override;
  int IsEqual(const ZnUniRecordBase* other, const ZnUniRecordBase* ignore,
              double tolerance) const override;
  void AddValue(const char* name, const char* text, int replace, const char* type) override;
  void AddShort(const char* name, std::int16_t value, int replace, const char* type) override;
  void AddLong(const char* name, std::int32_t value, int replace, const char* type) override;
  void AddULong(const char* name, std::uint32_t value, int replace, const char* type) override;
  void AddDouble(const char* name, double value, int replace, const char* type) override;
  void InsertValue(const char* name, const char* text, int replace, const char* type) override;
  void AddInt(const char* name, int value, int replace, const char* type) override;
  ZnUniRecordBase* FindRecord(const char* id, const char* type) override;
  ZnUniRecordBase* GetSibling(int n) override;
  void AppendSibling(ZnUniRecordBase* record) override;
  void RemoveSibling(ZnUniRecordBase* record, int destroy) override;
  int CountSiblings() const override;
  ZnUniValueBase* GetFirstValue() const override { return values_->GetFirst(); }
  ZnUniRecordBase* GetFirstChild() const override { return firstChild_; }
  void SetNext(ZnUniRecordBase* record) override;
  void SetFirstChild(ZnUniRecordBase* record) override { firstChild_ = record; }
  ZnUniRecordBase* GetNext() const override { return next_; }
  ZnUniRecordBase* Clone() const override;
  void CopyInto(ZnUniRecordBase* target, int clear) const override;
  ZnUniValueBase* FindValue(const char* name) const override;
  void RemoveValue(ZnUniValueBase* value) override;
  void Release(ZnUniRecordBase* record) override { delete record; }
  void ReleaseChain() override;
  void Clear() override;
  int GetPointer(const char* name, void*& out) const override;
  void AddPointer(const char* name, void* value, int replace, const char* type) override;
  int CountValues() const override { return values_->Count(); }
  ZnUniValueList* GetValueList() override { return values_; }

  // Take ownership of malloc'd texts (the readers' way of setting them).
  void AdoptId(char* text);
  void AdoptType(char* text);

 private:
  void StoreValue(const char* name, const char* text, int replace, const char* type, bool first);

  ZnUniRecordBase* firstChild_ = nullptr;
  ZnUniValueList* values_;
  ZnUniRecordBase* next_ = nullptr;
  ZnUniRecordBase* tailHint_ = nullptr;
  char* id_ = nullptr;
  char* type_ = nullptr;
};

// A new chain holding a Clone of each record of the chain, in order; null for
// a null head.
ZnUniRecordBase* CloneChain(const ZnUniRecordBase* head);

// Stable bottom-up merge sort of a chain by CompareTo; head becomes the head
// of the sorted chain. Returns the number of records.
int SortRecords(ZnUniRecordBase*& head, const char* valueName, int descending);

// Destroys a chain of records and all their descendants without recursion.
void DestroyRecordChain(ZnUniRecordBase* head);
