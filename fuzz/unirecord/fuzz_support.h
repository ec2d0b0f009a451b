// Shared by the fuzz targets: exercising what a reader built, and a scratch
// file for the file readers.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "unirecord/mem_blob.h"
#include "unirecord/record_forms.h"
#include "unirecord/uni_record.h"

// True when some id, type, name or text of the tree holds "&#13;", the one
// text that escaping and unescaping change (it comes back as CR LF). The
// unescaping readers never produce it; the name=value file and the keys of
// the block form are taken raw and can.
inline bool HoldsCrLfEntity(const ZnUniRecordBase* record) {
  auto has = [](const char* text) { return text && std::strstr(text, "&#13;"); };
  std::vector<const ZnUniRecordBase*> pending{record};
  while (!pending.empty()) {
    const ZnUniRecordBase* r = pending.back();
    pending.pop_back();
    if (has(r->GetId()) || has(r->GetType())) return true;
    for (const ZnUniValueBase* v = r->GetFirstValue(); v; v = v->GetNext())
      if (has(v->GetName()) || has(v->GetValue()) || has(v->GetType())) return true;
    for (const ZnUniRecordBase* c = r->GetFirstChild(); c; c = c->GetNext()) pending.push_back(c);
  }
  return false;
}

// Touches every part of a record tree the way callers would, and checks the
// writers against the readers: the text form always reads back as one whole
// record, and the binary form reads back equal.
inline void Exercise(const ZnUniRecordBase* record) {
  ZnMemBlob text;
  WriteRecord(text, record, 0);
  ZnUniRecord fromText;
  if (ReadRecord(text, &fromText, 0, 1) != 1 || text.GetLength() != 0) std::abort();
  ZnMemBlob binary;
  WriteRecord(binary, record, 1);
  ZnUniRecord fromBinary;
  if (ReadRecord(binary, &fromBinary, 0, 1) != 1) std::abort();
  if (!HoldsCrLfEntity(record) && !fromBinary.IsEqual(record, nullptr, 0)) std::abort();
  ZnUniRecordBase* copy = record->Clone();
  copy->IsEqual(record, nullptr, 1e-6);
  ZnUniRecordBase* children = CloneChain(record->GetFirstChild());
  if (children) {
    SortRecords(children, "name", 0);
    DestroyRecordChain(children);
  }
  delete copy;
}

// A file of this process that each run rewrites with the input. In memory
// when /dev/shm is there: a disk file truncated and rewritten each run is
// flushed on every close and makes the run a hundred times slower.
inline const char* ScratchFile(const std::uint8_t* data, std::size_t size) {
  // Removed again when the process ends.
  struct Scratch {
    std::string path;
    ~Scratch() { unlink(path.c_str()); }
  };
  static Scratch scratch{[] {
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = folder + "/unirecord_fuzz_XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    return pattern;
  }()};
  const std::string& path = scratch.path;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path.c_str();
}
