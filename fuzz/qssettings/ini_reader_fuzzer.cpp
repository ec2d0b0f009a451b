// The settings file reader on any bytes, then a store and a second read: a
// store must read back exactly, leave other keys alone, and a written file
// must mean what the document meant.
#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>

#include "drivers/qssettings/ini_document.h"

namespace {

using qssettings::IniDocument;

std::optional<std::string> Lookup(const IniDocument& doc, const std::string& section,
                                  const std::string& key) {
  const std::string* v = doc.Find(section, key);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

std::string Fold(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string section = input.ConsumeRandomLengthString(16);
  std::string key = input.ConsumeRandomLengthString(16);
  std::string otherSection = input.ConsumeRandomLengthString(16);
  std::string otherKey = input.ConsumeRandomLengthString(16);
  std::string value = input.ConsumeRandomLengthString(64);
  std::string file = input.ConsumeRemainingBytesAsString();

  IniDocument doc = IniDocument::Parse(file);
  auto other = Lookup(doc, otherSection, otherKey);
  (void)Lookup(doc, section, key);

  // Writing does not change what the document says.
  IniDocument reread = IniDocument::Parse(doc.Serialize());
  Check(Lookup(reread, otherSection, otherKey) == other);

  if (!IniDocument::IsValidSection(section) || !IniDocument::IsValidKey(key) ||
      value.find('\0') != std::string::npos)
    return 0;
  doc.Set(section, key, value);
  Check(Lookup(doc, section, key) == value);
  IniDocument written = IniDocument::Parse(doc.Serialize());
  Check(Lookup(written, section, key) == value);
  bool sameEntry = Fold(section) == Fold(otherSection) && Fold(key) == Fold(otherKey);
  if (!sameEntry) Check(Lookup(written, otherSection, otherKey) == other);
  return 0;
}
