// Internal: the tag scanner shared by the record text reader and the file
// readers. Not part of the library's interface.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "unirecord/uni_record.h"

namespace unirecord::internal {

// Hands out the texts between '<' and '>' of a line buffer, refilling the
// buffer from a file (when there is one) in reads of at most 254 bytes.
class TagReader {
 public:
  // Without a file the text is only viewed and must outlive the reader.
  TagReader(std::FILE* file, const char* text, std::size_t length, std::size_t position);
  TagReader(const TagReader&) = delete;
  TagReader& operator=(const TagReader&) = delete;

  // The next tag's text (valid until the next call), or false when no
  // complete tag can be had or a '>' comes before the next '<'.
  bool Next(std::string_view& tag);

  std::size_t Position() const { return position_; }
  std::string_view Buffer() const { return {text_, length_}; }

 private:
  std::size_t Find(char c, std::size_t from) const;

  std::FILE* file_;
  std::string storage_;  // the line buffer when a file refills it
  const char* text_;
  std::size_t length_;
  std::size_t position_;
};

// The tag text up to its first space, compared ignoring case.
bool TagNameIs(std::string_view tag, const char* name);

// The value of `name="..."` in a tag text: the first occurrence of name
// followed by '=', one optional opening quote, up to the next quote. False
// (and an empty view) without a closing quote or without the attribute.
bool FindAttribute(std::string_view tag, std::string_view name, std::string_view& value);

// A malloc'd, unescaped copy of the bytes.
char* UnescapedCopy(std::string_view bytes);

// Reads the body of a record whose start tag has been read: values, nested
// records (on an explicit stack, so that depth costs heap, not call stack)
// and the matching end tag. 1 when the end tag was read; 0 otherwise, with
// the nested records that were not complete destroyed.
int ReadBody(TagReader& reader, ZnUniRecordBase* record, std::string_view startTag);

}  // namespace unirecord::internal
