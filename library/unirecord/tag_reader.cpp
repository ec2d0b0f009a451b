/*
 * Scans the text form of records tag by tag and builds record trees from it. TagReader keeps a
 * position in a text buffer; with a file it owns a copy of that buffer, drops the consumed front
 * and appends further lines whenever no complete tag remains. ReadBody pulls tags from a reader,
 * tells records, values and end tags apart with TagNameIs, and turns attributes into ids, types
 * and values through FindAttribute and UnescapedCopy.
 */
#include "unirecord/tag_reader.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "include/ascii.h"
#include "qs_string/qs_string.h"

namespace unirecord::internal {

TagReader::TagReader(std::FILE* file, const char* text, std::size_t length, std::size_t position)
    : file_(file), text_(text), length_(length), position_(position > length ? length : position) {
  if (file_) {
    // With a file the text is copied so that Next can erase its consumed front and append new
    // lines; the caller's text is not used afterwards.
    storage_.assign(text, length);
    text_ = storage_.data();
  }
}

std::size_t TagReader::Find(char c, std::size_t from) const {
  if (from >= length_) return std::string_view::npos;
  const void* hit = std::memchr(text_ + from, c, length_ - from);
  return hit ? std::size_t(static_cast<const char*>(hit) - text_) : std::string_view::npos;
}

bool TagReader::Next(std::string_view& tag) {
  constexpr auto npos = std::string_view::npos;
  std::size_t open = Find('<', position_);
  std::size_t close = Find('>', position_);
  while (open == npos || close == npos) {
    if (!file_) return false;
    char line[255];
    if (!std::fgets(line, sizeof line, file_)) return false;
    // The buffer becomes its unread rest followed by the new line; only the
    // new bytes are searched again, so a long tag costs linear time.
    std::size_t rest = length_ - position_;
    storage_.erase(0, position_);
    storage_.append(line, std::strlen(line));
    text_ = storage_.data();
    length_ = storage_.size();
    // A mark found before the refill moves left by the erased position_ bytes. For example,
    // position_ 10 and '<' at 12 give open 2, while a missing '>' is searched for only from rest,
    // the first new byte.
    open = open == npos ? Find('<', rest) : open - position_;
    close = close == npos ? Find('>', rest) : close - position_;
    position_ = 0;
  }
  // For example, with "a>b<c>" left in the buffer, both marks are found but close is below open;
  // position_ stays where it was.
  if (close < open) return false;
  tag = std::string_view(text_ + open + 1, close - open - 1);
  position_ = close + 1;
  return true;
}

bool TagNameIs(std::string_view tag, const char* name) {
  std::size_t space = tag.find(' ');
  std::string_view word = tag.substr(0, space);
  return EqualAsciiNoCase(word, name);
}

bool FindAttribute(std::string_view tag, std::string_view name, std::string_view& value) {
  value = {};
  if (name.empty()) return false;
  std::size_t at = 0;
  for (;;) {
    at = tag.find(name, at);
    if (at == std::string_view::npos) return false;
    std::size_t after = at + name.size();
    // Without a directly following '=', the search resumes one byte further, so the name appearing
    // as other text in the tag is passed over.
    if (after < tag.size() && tag[after] == '=') {
      std::size_t begin = after + 1;
      if (begin < tag.size() && tag[begin] == '"') ++begin;
      std::size_t end = tag.find('"', begin);
      if (end == std::string_view::npos) return false;
      value = tag.substr(begin, end - begin);
      return true;
    }
    ++at;
  }
}

char* UnescapedCopy(std::string_view bytes) {
  if (bytes.empty()) return CopyText("");
  // Text without '&' has nothing to unescape and is copied straight into a malloc'd buffer; a
  // failed allocation here returns nullptr.
  if (!std::memchr(bytes.data(), '&', bytes.size())) {
    char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, bytes.data(), bytes.size());
    copy[bytes.size()] = 0;
    return copy;
  }
  qsString text(std::string(bytes).c_str());
  UnescapeXml(text);
  return CopyText(text.GetText());
}

namespace {

void SetNonEmptyText(ZnUniRecordBase* record, std::string_view tag, bool id) {
  std::string_view value;
  // A missing or empty attribute leaves the record's current id or type in place.
  if (!FindAttribute(tag, id ? "id" : "type", value) || value.empty()) return;
  char* text = UnescapedCopy(value);
  if (id) {
    record->SetId(text);
  } else {
    record->SetType(text);
  }
  std::free(text);
}

void SetIdAndType(ZnUniRecordBase* record, std::string_view tag) {
  SetNonEmptyText(record, tag, true);
  SetNonEmptyText(record, tag, false);
}

void AddValueFromTag(ZnUniRecordBase* record, std::string_view tag) {
  std::string_view name, text, type;
  FindAttribute(tag, "name", name);
  // A value tag without a name adds nothing; a missing value attribute gives an empty text, and a
  // missing type gives no type.
  if (name.empty()) return;
  FindAttribute(tag, "value", text);
  FindAttribute(tag, "type", type);
  // AddValue with replace clear, built without copying each text twice.
  record->GetValueList()->Append(new ZnUniValue(UnescapedCopy(name), UnescapedCopy(text),
                                                type.empty() ? nullptr : UnescapedCopy(type)));
}

// Existing children of the record passed in stay first, and the children read from the text are
// linked after the last of them.
ZnUniRecordBase* LastChild(ZnUniRecordBase* record) {
  ZnUniRecordBase* last = record->GetFirstChild();
  while (last && last->GetNext()) last = last->GetNext();
  return last;
}

}  // namespace

int ReadBody(TagReader& reader, ZnUniRecordBase* record, std::string_view startTag) {
  struct Frame {
    ZnUniRecordBase* record;
    ZnUniRecordBase* lastChild;
  };
  SetIdAndType(record, startTag);
  // Frames above the first hold nested records not yet complete, and so not
  // yet linked to their parents.
  std::vector<Frame> frames{{record, LastChild(record)}};
  std::string_view tag;
  for (;;) {
    if (!reader.Next(tag)) {
      // Only frames above the first are deleted; each one owns the children already linked to it,
      // while the record passed in keeps whatever was linked into it before the failure.
      for (std::size_t i = frames.size(); i-- > 1;) delete frames[i].record;
      return 0;
    }
    if (TagNameIs(tag, "record")) {
      auto* child = new ZnUniRecord;
      SetIdAndType(child, tag);
      frames.push_back({child, nullptr});
    } else if (TagNameIs(tag, "value")) {
      AddValueFromTag(frames.back().record, tag);
    } else if (TagNameIs(tag, "/record")) {
      if (frames.size() == 1) return 1;
      // A completed child is linked after its parent's last child, so children keep the order of
      // the text.
      ZnUniRecordBase* child = frames.back().record;
      frames.pop_back();
      Frame& parent = frames.back();
      if (parent.lastChild) {
        parent.lastChild->SetNext(child);
      } else {
        parent.record->SetFirstChild(child);
      }
      parent.lastChild = child;
    }
  }
}

}  // namespace unirecord::internal
