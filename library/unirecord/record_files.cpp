/*
 * Parses record files into linked chains. ReadTables picks the tag form or the older block form
 * from the first trimmed line, and ReadNameValueFile turns each key=value line into one record.
 * Each reader wraps its stream in File, so every return closes it, and it links items with SetNext
 * while tracking the head and tail of the chain.
 */
#include "unirecord/record_files.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/file_system.h"
#include "qs_string/qs_string.h"
#include "unirecord/record_forms.h"
#include "unirecord/tag_reader.h"

using unirecord::internal::ReadBody;
using unirecord::internal::TagNameIs;
using unirecord::internal::TagReader;

namespace {

// fgets reads at most 1023 characters per call, so a longer line arrives in pieces.
constexpr int kLineBufferSize = 1024;

class File {
 public:
  explicit File(std::FILE* f) : f_(f) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (f_) std::fclose(f_);
  }
  std::FILE* get() const { return f_; }

 private:
  std::FILE* f_;
};

// A value loses a leading double quote and, when it then ends with one, that
// one too.
void StripQuotes(char*& value) {
  // Example: "abc" becomes abc, and "abc becomes abc too; the pointer is advanced, not copied.
  if (*value != '"') return;
  ++value;
  std::size_t n = std::strlen(value);
  if (n > 0 && value[n - 1] == '"') value[n - 1] = 0;
}

// Splits a line at '=' the way strtok does (runs of '=' are one separator,
// leading ones are skipped): key, and value or null; both trimmed.
bool SplitKeyValue(char* line, char*& key, char*& value) {
  char* state = nullptr;
  // Example: key= gives key "key" and a null value, which the block form skips and the name=value
  // reader turns into an empty value.
  key = strtok_r(line, "=", &state);
  if (!key) return false;
  value = strtok_r(nullptr, "=", &state);
  TrimText(key, 0);
  if (value) TrimText(value, 0);
  return true;
}

ZnUniTableBase* ReadTableForm(std::FILE* file, const char* firstLine) {
  // ReadTables has already consumed the first line, so it is handed to the reader as starting text
  // along with the file.
  TagReader reader(file, firstLine, std::strlen(firstLine), 0);
  ZnUniTableBase* first = nullptr;
  ZnUniTableBase* last = nullptr;
  ZnUniTableBase* current = nullptr;
  ZnUniRecordBase* lastRecord = nullptr;
  auto startTable = [&](ZnUniTableBase* table) {
    if (last) {
      last->SetNext(table);
    } else {
      first = table;
    }
    last = current = table;
    lastRecord = nullptr;
  };
  std::string_view tag;
  while (reader.Next(tag)) {
    if (TagNameIs(tag, "table")) {
      auto* table = new ZnUniTable;
      qsString text;
      // The tag view is not 0-terminated, while GetAttribute takes a C string; GetAttribute
      // empties text first, so a missing attribute gives an empty string.
      std::string tagText(tag);
      GetAttribute(tagText.c_str(), "id", text);
      table->SetId(text.GetText());
      GetAttribute(tagText.c_str(), "type", text);
      table->SetType(text.GetText());
      GetAttribute(tagText.c_str(), "desc", text);
      table->SetDesc(text.GetText());
      startTable(table);
    } else if (TagNameIs(tag, "record")) {
      // A record outside any table tag gets a new table, which later records join until /table.
      if (!current) startTable(new ZnUniTable);
      auto* record = new ZnUniRecord;
      if (lastRecord) {
        lastRecord->SetNext(record);
      } else {
        current->SetFirstRecord(record);
      }
      lastRecord = record;
      // A record cut short stays in the table as far as it was read.
      ReadBody(reader, record, tag);
    } else if (TagNameIs(tag, "/table")) {
      // After /table, the next record opens a fresh table instead of joining this one.
      current = nullptr;
      lastRecord = nullptr;
    }
  }
  return first;
}

// Older block form: "<ZnUniRecord" opens a record, "/>" closes it, key=value
// lines in between give it values.
ZnUniTableBase* ReadBlockForm(std::FILE* file, char* line) {
  ZnUniRecordBase* first = nullptr;
  ZnUniRecordBase* last = nullptr;
  ZnUniRecordBase* open = nullptr;
  // The loop is a do-while, so the opening <ZnUniRecord line passed in starts the first record.
  do {
    TrimText(line, 0);
    if (CompareTextNoCase(line, "<ZnUniRecord") == 0) {
      auto* record = new ZnUniRecord;
      if (last) {
        last->SetNext(record);
      } else {
        first = record;
      }
      last = open = record;
      continue;
    }
    if (std::strcmp(line, "/>") == 0) {
      open = nullptr;
      continue;
    }
    // Lines outside an open record are ignored.
    if (!open) continue;
    char* key;
    char* value;
    if (!SplitKeyValue(line, key, value) || !value) continue;
    StripQuotes(value);
    qsString text(value);
    UnescapeXml(text);
    // Keys other than id, compared without case, become values.
    if (CompareTextNoCase(key, "id") == 0) {
      open->SetId(text.GetText());
    } else {
      open->AddValue(key, text.GetText(), 0, nullptr);
    }
  } while (std::fgets(line, kLineBufferSize, file));
  auto* table = new ZnUniTable;
  table->SetFirstRecord(first);
  return table;
}

}  // namespace

ZnUniTableBase* ReadTables(const char* path) {
  if (!path) return nullptr;
  File file(platform::OpenFile(path, "r"));
  if (!file.get()) return nullptr;
  char line[kLineBufferSize];
  // An empty file yields null.
  if (!std::fgets(line, sizeof line, file.get())) return nullptr;
  TrimText(line, 0);
  if (CompareTextNoCase(line, "<ZnUniRecord") == 0) return ReadBlockForm(file.get(), line);
  return ReadTableForm(file.get(), line);
}

ZnUniRecordBase* ReadNameValueFile(const char* path, int shareMode) {
  (void)shareMode;  // no share modes here: every mode opens the same way
  if (!path) return nullptr;
  File file(platform::OpenFile(path, "r"));
  if (!file.get()) return nullptr;
  ZnUniRecordBase* first = nullptr;
  ZnUniRecordBase* last = nullptr;
  char line[kLineBufferSize];
  while (std::fgets(line, sizeof line, file.get())) {
    TrimText(line, 0);
    // Lines without '=' are skipped, and so is a key that trims to nothing, as in " =x".
    if (!std::strchr(line, '=')) continue;
    char* key;
    char* value;
    if (!SplitKeyValue(line, key, value) || !*key) continue;
    char empty[1] = "";
    // Unlike the block form, no XML unescaping is applied here.
    if (!value) value = empty;
    StripQuotes(value);
    auto* record = new ZnUniRecord;
    record->SetId(key);
    record->AddValue("name", key, 0, nullptr);
    record->AddValue("value", value, 0, nullptr);
    if (last) {
      last->SetNext(record);
    } else {
      first = record;
    }
    last = record;
  }
  return first;
}
