// Shared by the fuzz targets: exercising what a reader built, and a scratch
// file for the file readers.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "unirecord/mem_blob.h"
#include "unirecord/record_forms.h"
#include "unirecord/uni_record.h"

// Touches every part of a record tree the way callers would: writes it in
// both forms, reads the binary form back, clones and compares it.
inline void Exercise(const ZnUniRecordBase* record) {
  for (int binary = 0; binary < 2; ++binary) {
    ZnMemBlob blob;
    WriteRecord(blob, record, binary);
    ZnUniRecord back;
    ReadRecord(blob, &back, 0, 1);
  }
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
