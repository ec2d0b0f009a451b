// Named text values of a universal record and the list that holds them.
#pragma once

// A named text with an optional type word. Every text lives on the heap
// (malloc/free) so that records can hand texts across module boundaries.
class ZnUniValueBase {
 public:
  // Virtual operations, in slot order.
  virtual ~ZnUniValueBase() = default;
  virtual int GetValueLength() const = 0;
  virtual const char* GetValue() const = 0;
  virtual const char* GetName() const = 0;
  virtual const char* GetType() const = 0;
  virtual ZnUniValueBase* GetNext() const = 0;
  virtual void SetValue(const char* text) = 0;
  virtual void SetName(const char* text) = 0;
  // A null type removes the type.
  virtual void SetType(const char* text) = 0;
  virtual void SetNext(ZnUniValueBase* value) = 0;
  // Name, text and type each absent on both sides or equal byte for byte.
  virtual int IsEqual(const ZnUniValueBase* other) const = 0;
  virtual void Release(ZnUniValueBase* value) = 0;
};

class ZnUniValue : public ZnUniValueBase {
 public:
  ZnUniValue() = default;
  // Takes ownership of malloc'd texts (any may be null); the readers build
  // values this way without copying each text twice.
  ZnUniValue(char* name, char* text, char* type) : name_(name), text_(text), type_(type) {}
  ZnUniValue(const ZnUniValue&) = delete;
  ZnUniValue& operator=(const ZnUniValue&) = delete;

  ~ZnUniValue() override;
  int GetValueLength() const override;
  const char* GetValue() const override { return text_; }
  const char* GetName() const override { return name_; }
  const char* GetType() const override { return type_; }
  ZnUniValueBase* GetNext() const override { return next_; }
  void SetValue(const char* text) override;
  void SetName(const char* text) override;
  void SetType(const char* text) override;
  void SetNext(ZnUniValueBase* value) override { next_ = value; }
  int IsEqual(const ZnUniValueBase* other) const override;
  void Release(ZnUniValueBase* value) override { delete value; }

 private:
  char* name_ = nullptr;
  char* text_ = nullptr;
  char* type_ = nullptr;
  ZnUniValueBase* next_ = nullptr;
};

// The values of one record: first and last, so that appending is constant
// time. Owns every value in it.
class ZnUniValueList {
 public:
  ZnUniValueList() = default;
  ZnUniValueList(const ZnUniValueList&) = delete;
  ZnUniValueList& operator=(const ZnUniValueList&) = delete;
  ~ZnUniValueList();

  ZnUniValueBase* GetFirst() const { return first_; }
  ZnUniValueBase* GetLast() const { return last_; }
  void Append(ZnUniValueBase* value);
  void Prepend(ZnUniValueBase* value);
  // Unlinks the value; 1 when it was in the list, else 0 (nothing changes).
  int Unlink(ZnUniValueBase* value);
  int Count() const;

 private:
  ZnUniValueBase* first_ = nullptr;
  ZnUniValueBase* last_ = nullptr;
};

// Heap-text helpers shared by the record classes.
namespace unirecord::internal {
// A malloc'd copy of text; null gives the empty text. Null only when memory
// runs out.
char* CopyText(const char* text);
// Frees *slot and stores a copy of text there.
void ReplaceText(char*& slot, const char* text);
// Both absent, or both present and equal byte for byte.
bool SameText(const char* a, const char* b);
}  // namespace unirecord::internal
