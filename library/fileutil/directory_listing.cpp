/*
 * Builds a chain of uni records for one folder. ListDirectory searches "<directory>\*.*" with
 * FindFirstFileA and FindNextFileA and turns each sub-folder, and each file that passes the
 * extension filter, into a record. Each new record is appended to the first one kept, and the
 * chain is sorted once the search handle is closed. FileRecord fills in a file's values, using
 * PrettyDate for the locale-formatted time stamp.
 */
#include "fileutil/directory_listing.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "fileutil/file_names.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "qs_string/format.h"
#include "qs_string/qs_string.h"
#include "unirecord/uni_record.h"

namespace {

constexpr int kMaxFilterExtension = 10;

bool IsDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool PassesFilter(const char* filter, const char* name) {
  if (!filter || !*filter || *filter == '*') return true;
  char extension[kMaxFilterExtension + 1];
  // GetExtension leaves the text empty for a name without a dot or with an extension over ten
  // characters, so such a file is looked up in the list as having no extension.
  GetExtension(name, extension, sizeof extension, kMaxFilterExtension);
  return IsTokenInList(filter, extension, ';') != 0;
}

std::string PrettyDate(const platform::FILETIME& time) {
  platform::SYSTEMTIME local;
  // When the time cannot be converted the result is the empty text, so "date_pretty" is still
  // added, but empty.
  if (!platform::FileTimeToLocalSystemTime(time, &local)) return {};
  char date[128] = "";
  char clock[128] = "";
  platform::GetDateFormatA(platform::LOCALE_USER_DEFAULT, platform::DATE_SHORTDATE, &local, nullptr,
                           date, sizeof date);
  platform::GetTimeFormatA(platform::LOCALE_USER_DEFAULT, 0, &local, nullptr, clock, sizeof clock);
  return std::string(date) + " " + clock;
}

ZnUniRecord* FileRecord(const char* directory, const platform::WIN32_FIND_DATAA& entry) {
  auto* record = new ZnUniRecord;
  record->SetId(entry.cFileName);
  record->AddValue("path", directory, 0, nullptr);
  int64_t seconds = platform::UnixFromFileTime(entry.ftLastWriteTime);
  record->AddValue("date", platform::CTimeText(seconds).c_str(), 0, nullptr);
  // The full 64-bit count: a 32-bit one would wrap for times after 2038.
  char number[32];
  std::snprintf(number, sizeof number, "%" PRId64, seconds);
  record->AddValue("date_long", number, 0, nullptr);
  record->AddValue("date_pretty", PrettyDate(entry.ftLastWriteTime).c_str(), 0, nullptr);
  // The two 32-bit halves form one count: high 1 and low 0 give 4294967296 bytes. A double holds
  // every byte count up to 2^53 exactly, and "%.0f" prints it without a fraction.
  double size = double(entry.nFileSizeHigh) * 4294967296.0 + double(entry.nFileSizeLow);
  qsString sizeText;
  Format(sizeText, "%.0f", size);
  record->AddValue("size", sizeText.GetText(), 0, nullptr);
  return record;
}

}  // namespace

void ListDirectory(const char* filter, const char* directory, ZnUniRecordBase*& out) {
  out = nullptr;
  if (!directory) return;
  std::size_t length = std::strlen(directory);
  bool endsWithSeparator =
      length > 0 && (directory[length - 1] == '\\' || directory[length - 1] == '/');
  qsString pattern;
  // A trailing separator is not doubled, so "C:\data\" and "C:\data" both give "C:\data\*.*".
  Format(pattern, endsWithSeparator ? "%s*.*" : "%s\\*.*", directory);

  platform::WIN32_FIND_DATAA entry;
  platform::FindHandle search = platform::FindFirstFileA(pattern.GetText(), &entry);
  if (search == platform::INVALID_FIND_HANDLE) return;
  do {
    ZnUniRecord* record = nullptr;
    if (entry.dwFileAttributes & platform::FILE_ATTRIBUTE_DIRECTORY) {
      // A continue in a do-while jumps to the loop condition, so the next entry is still fetched.
      if (IsDotEntry(entry.cFileName)) continue;
      record = new ZnUniRecord;
      record->SetId(entry.cFileName);
      record->AddValue("path", directory, 0, nullptr);
      record->AddValue("dir", "1", 0, nullptr);
    } else if (PassesFilter(filter, entry.cFileName)) {
      record = FileRecord(directory, entry);
    }
    if (!record) continue;
    // The first record kept becomes the head of the chain, and later ones are appended after it in
    // search order.
    if (out)
      out->AppendSibling(record);
    else
      out = record;
  } while (platform::FindNextFileA(search, &entry));
  platform::FindClose(search);
  // The order the caller sees comes from this sort, not from the order the search returned entries
  // in.
  SortRecords(out, nullptr, 0);
}
