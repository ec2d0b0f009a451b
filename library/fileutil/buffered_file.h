// A buffered binary stream over an open FILE, for readers and writers that
// move many small items: reads are served from a window of at least
// kLimit bytes filled in 10240-byte chunks; writes are gathered and written
// with one fwrite once more than kLimit bytes are waiting.
//
// The stream stays the caller's: it is never closed here. A stream is used
// either for reading or for writing at a time; switching is safe (a read
// writes pending data out first, a write gives unread buffered bytes back to
// the stream by seeking, which needs a seekable stream).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "unirecord/mem_blob.h"

class BufferedFile {
 public:
  static constexpr int32_t kLimit = 0x40000;
  static constexpr std::size_t kChunk = 10240;

  explicit BufferedFile(std::FILE* stream);
  // Flushes pending writes; the stream stays open.
  ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // As fread: the number of whole items copied to `destination`.
  std::size_t Read(void* destination, std::size_t size, std::size_t count);
  // As fwrite: `count` when the items were taken, 0 when the flush they
  // caused failed (the data then stays buffered).
  std::size_t Write(const void* source, std::size_t size, std::size_t count);
  // Writes pending data out with one fwrite: 1 when it did, 0 when there
  // was nothing pending (buffered read data is dropped) or the write failed
  // (the data stays buffered).
  int Flush();
  // 1 when every byte was read: nothing is left in the buffer and the
  // stream is at its end.
  int AtEnd() const;

  // Buffered mode is on from construction; when off every call goes straight
  // to fread and fwrite.
  void SetBuffered(bool on);
  bool IsBuffered() const { return buffered_ != 0; }

 private:
  // Drops buffered read data, moving the stream back to the first byte the
  // caller has not read yet.
  void GiveBackUnread();

  int32_t buffered_ = 1;
  int32_t noPendingWrites_ = 1;
  std::FILE* stream_;
  ZnMemBlob buffer_;
  int32_t limit_ = kLimit;
  // Read position while reading; bytes gathered since the last flush while
  // writing.
  uint32_t counter_ = 0;
};
