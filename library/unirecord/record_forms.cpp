/*
 * Converts records to and from a ZnMemBlob in two forms: an XML-like text form and a binary form
 * of tagged items, each a 5-byte header and its payload. WriteRecord emits either form through
 * Writer, and ReadRecord picks the reader from the byte at the start offset. Nesting is kept on
 * heap vectors of frames. The file-side helpers hand TagReader's buffer and position back to the
 * caller, so successive calls continue where the last one stopped.
 */
#include "unirecord/record_forms.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "unirecord/tag_reader.h"

using unirecord::internal::ReadBody;
using unirecord::internal::TagNameIs;
using unirecord::internal::TagReader;
using unirecord::internal::UnescapedCopy;

namespace {

// Appends text through EscapeXml; texts without a byte it changes (the
// common case) are appended as they are.
class Writer {
 public:
  explicit Writer(ZnMemBlob& blob) : blob_(blob) {}

  void Raw(const char* text, std::size_t n) {
    // A failed append is remembered in ok_, and later appends still run, so callers check once at
    // the end.
    if (!blob_.Append(text, std::uint32_t(n))) ok_ = false;
  }
  void Raw(const char* text) { Raw(text, std::strlen(text)); }
  void Escaped(const char* text) {
    if (!text) return;
    if (!std::strpbrk(text, "&<>\"'\r")) {
      Raw(text);
      return;
    }
    qsString copy(text);
    EscapeXml(copy);
    Raw(copy.GetText(), copy.GetLength());
  }
  // The prefix carries the opening quote: prefix id=" with text 7 gives id="7" followed by a
  // space.
  void Attribute(const char* prefix, const char* text) {
    Raw(prefix);
    Escaped(text);
    Raw("\" ", 2);
  }
  // A null text gives a bare header of length 0, the form used for start and end markers; text
  // payloads are escaped here just as in the text form.
  void Item(std::uint8_t tag, const char* text) {
    if (!text) {
      if (!blob_.AppendItem(tag)) ok_ = false;
      return;
    }
    if (!std::strpbrk(text, "&<>\"'\r")) {
      if (!blob_.AppendTextItem(text, tag)) ok_ = false;
      return;
    }
    qsString copy(text);
    EscapeXml(copy);
    if (!blob_.AppendTextItem(copy.GetText(), tag)) ok_ = false;
  }
  bool ok() const { return ok_; }

 private:
  ZnMemBlob& blob_;
  bool ok_ = true;
};

void WriteStart(Writer& w, const ZnUniRecordBase* r, bool binary) {
  if (binary) {
    w.Item(kItemRecordStart, nullptr);
    if (r->GetId()) w.Item(kItemRecordId, r->GetId());
    if (r->GetType()) w.Item(kItemRecordType, r->GetType());
    return;
  }
  // Example: id 7 and no type give <record id="7" > and a newline, because each attribute ends in
  // a space.
  w.Raw("<record ", 8);
  if (r->GetId()) w.Attribute("id=\"", r->GetId());
  if (r->GetType()) w.Attribute("type=\"", r->GetType());
  w.Raw(">\n", 2);
}

void WriteValuesAndEnd(Writer& w, const ZnUniRecordBase* r, bool binary) {
  for (const ZnUniValueBase* v = r->GetFirstValue(); v; v = v->GetNext()) {
    // A null name is written as empty, so every value gets a name; type and value appear only when
    // set.
    const char* name = v->GetName() ? v->GetName() : "";
    if (binary) {
      w.Item(kItemValueName, name);
      if (v->GetType()) w.Item(kItemValueType, v->GetType());
      if (v->GetValue()) w.Item(kItemValueText, v->GetValue());
      w.Item(kItemValueEnd, nullptr);
      continue;
    }
    w.Attribute("<value name=\"", name);
    if (v->GetType()) w.Attribute("type=\"", v->GetType());
    if (v->GetValue()) w.Attribute("value=\"", v->GetValue());
    w.Raw("></value>\n", 10);
  }
  if (binary) {
    w.Item(kItemRecordEnd, nullptr);
  } else {
    w.Raw("</record>\n", 10);
  }
}

std::uint32_t ReadLength(const unsigned char* p) {
  // Little-endian: the bytes 05 01 00 00 give 261.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

int ReadBinary(ZnMemBlob& blob, ZnUniRecordBase* record, std::uint32_t start, int consume) {
  struct Frame {
    ZnUniRecordBase* record;
    ZnUniRecordBase* lastChild;
    std::string_view name, type, text;  // the pending value, viewed in the blob
  };
  const char* data = blob.PeekData();
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  const std::uint64_t length = blob.GetLength();
  // Children already on the record stay, and new ones are appended after the last of them.
  ZnUniRecordBase* lastChild = record->GetFirstChild();
  while (lastChild && lastChild->GetNext()) lastChild = lastChild->GetNext();
  // Nested records live on this heap stack, never on the call stack.
  std::vector<Frame> frames{{record, lastChild, {}, {}, {}}};
  std::uint64_t at = start;
  // ReadRecord checked that the item at start is a record start; that item belongs to this record,
  // and any later start item opens a child.
  bool ownStart = true;
  // Running out of bytes before the outermost end returns 0; children and values added so far stay
  // on the record.
  while (at + kItemHeaderSize <= length) {
    const std::uint8_t tag = bytes[at];
    const std::uint64_t n = ReadLength(bytes + at + 1);
    if (at + kItemHeaderSize + n > length) return 0;  // cut inside an item
    std::string_view item(data + at + kItemHeaderSize, std::size_t(n));
    at += kItemHeaderSize + n;
    // f must not be used after frames.push_back, which may move the vector.
    Frame& f = frames.back();
    switch (tag) {
      case kItemRecordStart: {
        if (ownStart) break;
        auto* child = new ZnUniRecord;
        if (f.lastChild) {
          f.lastChild->SetNext(child);
        } else {
          f.record->SetFirstChild(child);
        }
        f.lastChild = child;
        frames.push_back({child, nullptr, {}, {}, {}});
        break;
      }
      case kItemRecordId:
      case kItemRecordType: {
        char* text = UnescapedCopy(item);
        if (tag == kItemRecordId) {
          f.record->SetId(text);
        } else {
          f.record->SetType(text);
        }
        std::free(text);
        break;
      }
      case kItemValueName:
        // A name starts a new pending value, so a type or text from the previous value cannot
        // carry over. The views stay valid because the blob is changed only by the final
        // KeepRange.
        f.name = item;
        f.type = {};
        f.text = {};
        break;
      case kItemValueType:
        f.type = item;
        break;
      case kItemValueText:
        f.text = item;
        break;
      case kItemValueEnd: {
        char* type = f.type.empty() ? nullptr : UnescapedCopy(f.type);
        if (type && !*type) {  // bytes that end at once in a 0 byte
          std::free(type);
          type = nullptr;
        }
        f.record->GetValueList()->Append(
            new ZnUniValue(UnescapedCopy(f.name), UnescapedCopy(f.text), type));
        break;
      }
      case kItemRecordEnd:
        if (frames.size() > 1) {
          frames.pop_back();
          break;
        }
        {
          // Example: length 100 with the outermost end at 60 gives 2, and with consume the blob
          // keeps the remaining 40 bytes, so the next record starts at 0.
          int result = at < length ? 2 : 1;
          if (consume) blob.KeepRange(std::uint32_t(at), std::uint32_t(length - at));
          return result;
        }
      default:
        break;  // unknown items are passed over
    }
    ownStart = false;
  }
  return 0;
}

bool IsTrimmedAtEnd(char c) { return c == ' ' || c == '\r' || c == '\n'; }

int ReadText(ZnMemBlob& blob, ZnUniRecordBase* record, std::uint32_t start, int consume) {
  const char* data = blob.PeekData();
  // The text ends at the first 0 byte.
  const std::size_t end = start + strnlen(data + start, blob.GetLength() - start);
  const std::string_view text(data, end);
  const std::size_t open = text.find('<', start);
  const std::size_t close = text.find('>', start);
  if (open == std::string_view::npos || close == std::string_view::npos) return 0;
  // The bytes before the first '<' are dropped and 3 is returned, with or without consume; e.g. x>
  // <record at start 0 keeps the blob from offset 3.
  if (close < open) {
    blob.KeepRange(std::uint32_t(open), blob.GetLength() - std::uint32_t(open));
    return 3;
  }
  TagReader reader(nullptr, data, end, start);
  std::string_view tag;
  // With no complete record tag yet, 0 is returned and the blob is left untouched.
  if (!reader.Next(tag) || !TagNameIs(tag, "record")) return 0;
  if (!ReadBody(reader, record, tag)) return 0;
  // What follows the last '>', trimmed as TrimText mode 0 trims.
  std::size_t restBegin = reader.Position();
  std::size_t restEnd = end;
  while (restEnd > restBegin && IsTrimmedAtEnd(data[restEnd - 1])) --restEnd;
  while (restBegin < restEnd && data[restBegin] == ' ') ++restBegin;
  // 2 when non-blank text remains after the record, otherwise 1; consume keeps only that trimmed
  // rest at the front.
  int result = restBegin < restEnd ? 2 : 1;
  if (consume) blob.KeepRange(std::uint32_t(restBegin), std::uint32_t(restEnd - restBegin));
  return result;
}

}  // namespace

int WriteRecord(ZnMemBlob& blob, const ZnUniRecordBase* record, int binary) {
  if (!record) return 0;
  Writer w(blob);
  struct Frame {
    const ZnUniRecordBase* record;
    const ZnUniRecordBase* nextChild;
  };
  // Children precede values; an explicit stack keeps deep trees off the call
  // stack.
  WriteStart(w, record, binary);
  // Example: a parent P with a child C writes P start, C start, C values, C end, P values, P end.
  std::vector<Frame> frames{{record, record->GetFirstChild()}};
  while (!frames.empty()) {
    Frame& f = frames.back();
    if (const ZnUniRecordBase* child = f.nextChild) {
      // nextChild advances before push_back, which may move the vector and leave f dangling.
      f.nextChild = child->GetNext();
      WriteStart(w, child, binary);
      frames.push_back({child, child->GetFirstChild()});
      continue;
    }
    WriteValuesAndEnd(w, f.record, binary);
    frames.pop_back();
  }
  // 0 when any append failed; bytes appended before the failure stay in the blob.
  return w.ok() ? 1 : 0;
}

int ReadRecord(ZnMemBlob& blob, ZnUniRecordBase* record, std::uint32_t start, int consume) {
  if (!record || !blob.PeekData() || start >= blob.GetLength()) return 0;
  // Results: 0 not read, 1 read to the end of the data, 2 more data follows, 3 leading bytes
  // dropped (text form only).
  if (blob.PeekData()[start] == kItemRecordStart) return ReadBinary(blob, record, start, consume);
  return ReadText(blob, record, start, consume);
}

int ReadTag(std::FILE* file, qsString& tag, int& position, qsString& lineBuffer) {
  std::size_t length = lineBuffer.GetLength();
  std::size_t at = position < 0 ? 0 : std::size_t(position);
  TagReader reader(file, lineBuffer.GetText(), length, at);
  std::string_view text;
  int result = reader.Next(text) ? 1 : 0;
  // The view is copied into tag before the reader goes out of scope.
  if (result) tag = std::string(text).c_str();
  // With a file, the reader's buffer and position replace the caller's, so the next call resumes
  // where this one stopped.
  if (file) lineBuffer = std::string(reader.Buffer()).c_str();
  position = int(reader.Position());
  return result;
}

void GetAttribute(const char* tag, const char* name, qsString& out) {
  // out is emptied first, so a missing attribute or a null argument leaves it empty.
  out = "";
  if (!tag || !name) return;
  std::string_view value;
  if (!unirecord::internal::FindAttribute(tag, name, value)) return;
  char* text = UnescapedCopy(value);
  out = text;
  std::free(text);
}

int ReadRecordBody(std::FILE* file, ZnUniRecordBase* record, const char* startTag, int& position,
                   qsString& lineBuffer) {
  if (!record) return 0;
  std::size_t at = position < 0 ? 0 : std::size_t(position);
  TagReader reader(file, lineBuffer.GetText(), lineBuffer.GetLength(), at);
  // A null start tag is passed as empty; the buffer and position are handed back as in ReadTag.
  int result = ReadBody(reader, record, startTag ? startTag : "");
  if (file) lineBuffer = std::string(reader.Buffer()).c_str();
  position = int(reader.Position());
  return result;
}
