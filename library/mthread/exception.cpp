/*
 * Keeps heap copies of the type name and message made with strdup and frees them with free.
 * SyncException fixes the type name, and Delete destroys the object through its virtual
 * destructor.
 */
#include "mthread/exception.h"

#include <cstdlib>
#include <cstring>

namespace {
char* CopyOrNull(const char* text) { return text ? ::strdup(text) : nullptr; }
}  // namespace

Exception::Exception(const char* typeName, int32_t code, const char* message)
    : typeName_(CopyOrNull(typeName)), code_(code), message_(CopyOrNull(message)) {}

Exception::~Exception() {
  std::free(typeName_);
  std::free(message_);
}

void Exception::Delete() { delete this; }

SyncException::SyncException(int32_t code, const char* message)
    : Exception("SyncException", code, message) {}
