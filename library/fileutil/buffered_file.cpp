#include "fileutil/buffered_file.h"

#include <cstring>

BufferedFile::BufferedFile(std::FILE* stream) : stream_(stream) {}

BufferedFile::~BufferedFile() { Flush(); }

void BufferedFile::SetBuffered(bool on) {
  if (!on && buffered_) {
    Flush();
    GiveBackUnread();
  }
  buffered_ = on ? 1 : 0;
}

std::size_t BufferedFile::Read(void* destination, std::size_t size, std::size_t count) {
  if (!stream_ || !destination || size == 0 || count == 0) return 0;
  if (!buffered_) return std::fread(destination, size, count, stream_);
  // Pending writes go out first, or they would be read back as file data.
  if (!noPendingWrites_) {
    if (buffer_.GetLength() > 0 && !Flush()) return 0;
    // The C stream needs a flush between a write and a read.
    std::fflush(stream_);
    noPendingWrites_ = 1;
  }
  // The request may not fit in 32 bits; a window only ever needs to hold
  // as much as the file still has.
  uint64_t wanted = count > UINT64_MAX / size ? UINT64_MAX : uint64_t(size) * count;
  uint64_t limit = uint64_t(limit_);
  if (counter_ + wanted > limit) {
    buffer_.KeepRange(counter_, buffer_.GetLength() - counter_);
    counter_ = 0;
  }
  char chunk[kChunk];
  while (buffer_.GetLength() < counter_ + wanted || buffer_.GetLength() < limit) {
    std::size_t got = std::fread(chunk, 1, sizeof chunk, stream_);
    if (got > 0 && !buffer_.Append(chunk, uint32_t(got))) {
      // Out of memory (or past 4 GiB): put the chunk back and serve what
      // the window holds.
      std::fseek(stream_, -long(got), SEEK_CUR);
      break;
    }
    if (got < sizeof chunk) break;
  }
  const char* data = buffer_.PeekData();
  std::size_t copied = 0;
  while (copied < count && buffer_.GetLength() - counter_ >= size) {
    std::memcpy(static_cast<char*>(destination) + copied * size, data + counter_, size);
    counter_ += uint32_t(size);
    ++copied;
  }
  if (counter_ >= buffer_.GetLength()) {
    buffer_.Reset();
    counter_ = 0;
    noPendingWrites_ = 1;
  }
  return copied;
}

std::size_t BufferedFile::Write(const void* source, std::size_t size, std::size_t count) {
  if (!stream_ || !source || size == 0 || count == 0) return 0;
  if (!buffered_) return std::fwrite(source, size, count, stream_);
  if (noPendingWrites_) GiveBackUnread();
  noPendingWrites_ = 0;
  const char* bytes = static_cast<const char*>(source);
  for (std::size_t i = 0; i < count; ++i) {
    if (size > UINT32_MAX || !buffer_.Append(bytes + i * size, uint32_t(size))) {
      // No room for more: write out what is gathered and go straight to
      // the stream for the rest.
      if (!Flush()) return 0;
      return i + std::fwrite(bytes + i * size, size, count - i, stream_);
    }
    counter_ += uint32_t(size);
    if (buffer_.GetLength() > uint32_t(limit_) && !Flush()) return 0;
  }
  return count;
}

int BufferedFile::Flush() {
  if (!buffered_ || buffer_.GetLength() == 0) return 0;
  int result = 0;
  if (!noPendingWrites_) {
    if (!stream_ ||
        std::fwrite(buffer_.PeekData(), 1, buffer_.GetLength(), stream_) != buffer_.GetLength())
      return 0;
    result = 1;
  }
  buffer_.Reset();
  counter_ = 0;
  return result;
}

int BufferedFile::AtEnd() const {
  if (!stream_) return 1;
  if (!buffered_) return std::feof(stream_) ? 1 : 0;
  return counter_ >= buffer_.GetLength() && std::feof(stream_) ? 1 : 0;
}

void BufferedFile::GiveBackUnread() {
  if (!noPendingWrites_ || buffer_.GetLength() == 0) return;
  long unread = long(buffer_.GetLength() - counter_);
  if (unread > 0) std::fseek(stream_, -unread, SEEK_CUR);
  buffer_.Reset();
  counter_ = 0;
}
