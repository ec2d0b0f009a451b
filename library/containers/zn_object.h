// The reference-counted base object of the library's models: an id (its
// position in a container, or a plain integer payload), a reference count
// and a flag for storage that belongs to an element pool. Lists hold a
// reference to each object they store.
#pragma once

#include <cstddef>
#include <cstdint>

class ZnObject {
 public:
  explicit ZnObject(int32_t id = 0) : id_(id) {}
  ZnObject(const ZnObject&) = delete;
  ZnObject& operator=(const ZnObject&) = delete;

  // A copy of the object; null in the base.
  virtual ZnObject* Clone() const;
  // Ordering against another object; 0 in the base.
  virtual int Compare(const ZnObject* other) const;
  // Storage size of the concrete class.
  virtual std::size_t GetSize() const;
  // Bytes in use including owned containers; 0 in the base.
  virtual std::size_t GetMemoryUsed() const;
  virtual const char* GetClassName() const;
  // The object's name, for look-ups by name; null when it has none.
  virtual const char* GetName() const;
  // Drops a reference; at 0 a pooled object is destroyed in place, any
  // other is deleted.
  virtual void Release();
  virtual void AddRef();
  // Count - 1 when positive; returns the new count.
  virtual int DropRef();
  virtual int GetRefCount() const;
  // Runs the clean-up of the object without freeing its storage.
  virtual void DestroyInPlace();
  virtual ~ZnObject() = default;

  int32_t GetId() const { return id_; }
  void SetId(int32_t id) { id_ = id; }
  bool IsPooled() const { return pooled_ != 0; }
  void SetPooled(bool pooled) { pooled_ = pooled ? 1 : 0; }

 private:
  int32_t id_;
  int16_t refCount_ = 0;
  uint8_t pooled_ = 0;
};
