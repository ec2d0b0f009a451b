// The library's exceptions. They are thrown as pointers to heap objects;
// whoever catches one destroys it with Delete().
#pragma once

#include <cstdint>

class Exception {
 public:
  // Copies both texts; a null text stays null.
  Exception(const char* typeName, int32_t code, const char* message);
  Exception(const Exception&) = delete;
  Exception& operator=(const Exception&) = delete;
  virtual ~Exception();
  virtual void Delete();

  const char* GetTypeName() const { return typeName_; }
  int32_t GetCode() const { return code_; }
  const char* GetMessage() const { return message_; }

 private:
  char* typeName_;
  int32_t code_;
  char* message_;
};

// A kernel object could not be created.
class SyncException : public Exception {
 public:
  SyncException(int32_t code, const char* message);
};
