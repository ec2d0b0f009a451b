// Tables: a record chain with an id, a type and a description; tables link
// into chains of their own.
#pragma once

#include "unirecord/uni_record.h"

// Callers reach tables only through this interface. A table in a chain is freed by its head,
// through RemoveTable or ReleaseChain.
class ZnUniTableBase {
 public:
  // Virtual operations, in slot order.
  virtual ~ZnUniTableBase() = default;
  virtual const char* GetId() const = 0;
  virtual void SetId(const char* text) = 0;
  virtual const char* GetType() const = 0;
  virtual void SetType(const char* text) = 0;
  virtual const char* GetDesc() const = 0;
  virtual void SetDesc(const char* text) = 0;
  virtual void AppendTable(ZnUniTableBase* table) = 0;
  virtual void AddRecord(ZnUniRecordBase* record) = 0;
  virtual void RemoveTable(ZnUniTableBase* table) = 0;
  virtual ZnUniTableBase* FindTable(const char* id, const char* type) = 0;
  virtual ZnUniRecordBase* FindRecord(const char* id, const char* type) = 0;
  virtual ZnUniRecordBase* GetFirstRecord() const = 0;
  virtual ZnUniTableBase* GetNext() const = 0;
  virtual void SetFirstRecord(ZnUniRecordBase* record) = 0;
  virtual void SetNext(ZnUniTableBase* table) = 0;
  virtual ZnUniTableBase* Clone() const = 0;
  // Deletes the table that is passed in, not this one.
  virtual void Release(ZnUniTableBase* table) = 0;
  // Deletes every table after this one, and then this table itself.
  virtual void ReleaseChain() = 0;
};

// Copying is disabled because the table holds raw pointers to malloc'd texts and records. Two
// copies would free them twice. Clone makes an independent copy.
class ZnUniTable : public ZnUniTableBase {
 public:
  ZnUniTable() = default;
  ZnUniTable(const ZnUniTable&) = delete;
  ZnUniTable& operator=(const ZnUniTable&) = delete;

  // Destroys the record chain and the texts, never the next table.
  ~ZnUniTable() override;
  const char* GetId() const override { return id_; }
  void SetId(const char* text) override;
  const char* GetType() const override { return type_; }
  void SetType(const char* text) override;
  const char* GetDesc() const override { return desc_; }
  void SetDesc(const char* text) override;
  void AppendTable(ZnUniTableBase* table) override;
  void AddRecord(ZnUniRecordBase* record) override;
  void RemoveTable(ZnUniTableBase* table) override;
  ZnUniTableBase* FindTable(const char* id, const char* type) override;
  ZnUniRecordBase* FindRecord(const char* id, const char* type) override;
  ZnUniRecordBase* GetFirstRecord() const override { return firstRecord_; }
  ZnUniTableBase* GetNext() const override { return next_; }
  // Only stores the pointer: a chain already held here is not freed. The destructor frees
  // whichever chain is stored last.
  void SetFirstRecord(ZnUniRecordBase* record) override { firstRecord_ = record; }
  // Stores the pointer with none of AppendTable's checks, so a caller can make a cycle or drop the
  // rest of a chain.
  void SetNext(ZnUniTableBase* table) override { next_ = table; }
  ZnUniTableBase* Clone() const override;
  void Release(ZnUniTableBase* table) override { delete table; }
  void ReleaseChain() override;

 private:
  // Head of the records owned by this table, destroyed with it. Null while the table has no
  // records.
  ZnUniRecordBase* firstRecord_ = nullptr;
  // The following table. The destructor does not free it.
  ZnUniTableBase* next_ = nullptr;
  // Each text is null until its setter runs, and then holds a malloc'd copy.
  char* id_ = nullptr;
  char* type_ = nullptr;
  char* desc_ = nullptr;
};
