// STL import: the ASCII form line by line, the binary form (80-byte header,
// a 32-bit little-endian facet count, 50-byte facets) recognised by its size.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/file_system.h"
#include "qs_string/localisation.h"
#include "tin/model_load_index.h"
#include "tin/zn_model.h"

namespace {

constexpr std::size_t kFacetBytes = 50;
constexpr std::size_t kFacetsAhead = 4;

float ReadFloat(const uint8_t* p) {
  uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The lines fgets would give (at most size - 1 bytes each, a longer line in
// pieces), read from the stream in large blocks.
class TextLines {
 public:
  explicit TextLines(std::FILE* stream) : stream_(stream), buffer_(std::size_t(1) << 20) {}
  bool Next(char* line, std::size_t size) {
    std::size_t length = 0;
    while (length + 1 < size) {
      if (at_ == end_ && !Refill()) break;
      const std::size_t room = std::min(size - 1 - length, end_ - at_);
      const char* from = buffer_.data() + at_;
      const void* newline = std::memchr(from, '\n', room);
      const std::size_t take = newline ? std::size_t(static_cast<const char*>(newline) - from) + 1 : room;
      std::memcpy(line + length, from, take);
      length += take;
      at_ += take;
      if (newline) break;
    }
    if (!length) return false;
    line[length] = '\0';
    return true;
  }

 private:
  bool Refill() {
    at_ = 0;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), stream_);
    return end_ > 0;
  }
  std::FILE* stream_;
  std::vector<char> buffer_;
  std::size_t at_ = 0, end_ = 0;
};

// strtod's value for a number token, by the faster from_chars where the two
// agree (strtod alone reads hexadecimal and a leading '+', and gives the
// value of a number out of range).
double ParseNumber(const char* token) {
  double value;
  const auto [end, error] = std::from_chars(token, token + std::strlen(token), value);
  if (error == std::errc() && *end != 'x' && *end != 'X') return value;
  return std::strtod(token, nullptr);
}

}  // namespace

int ZnModel::ReadBinaryStl(const char* path) {
  std::FILE* stream = platform::OpenFile(path, "rb");
  if (!stream) return 0;
  uint8_t header[84];
  long size = -1;
  if (std::fseek(stream, 0, SEEK_END) == 0) size = std::ftell(stream);
  std::rewind(stream);
  // A file is binary exactly when its size is 84 + 50 x its facet count,
  // whatever its header says ("solid" included).
  if (size < 84 || std::fread(header, 1, 84, stream) != 84) {
    std::fclose(stream);
    return -1;
  }
  uint32_t count = uint32_t(header[80]) | uint32_t(header[81]) << 8 | uint32_t(header[82]) << 16 |
                   uint32_t(header[83]) << 24;
  if (uint64_t(size) != 84 + 50 * uint64_t(count)) {
    std::fclose(stream);
    return -1;
  }
  if (progressMeter_) progressMeter_->Start(Translate("Loading Model..."), 0, 100);
  // A closed solid has about half as many vertices as facets; the count is
  // backed by the file's size.
  if (loadIndex_) loadIndex_->ExpectPoints(count / 2);
  if (count >= uint32_t(kPooledFrom)) UsePools();
  // Facets are decoded from blocks of many: a stream read per facet cost
  // more than decoding it.
  constexpr uint32_t kBlockFacets = 4096;
  std::vector<uint8_t> block(std::size_t(kBlockFacets) * kFacetBytes);
  for (uint32_t i = 0; i < count;) {
    const std::size_t wanted = std::min(kBlockFacets, count - i);
    const std::size_t got = std::fread(block.data(), kFacetBytes, wanted, stream);
    for (const uint8_t* facet = block.data(); facet < block.data() + got * kFacetBytes;
         facet += kFacetBytes, ++i) {
      if (i && i % 5000 == 0) ReportLoadProgress(84 + 50 * long(i), size);
      // The grid slots of a facet a few on are fetched while this one is
      // looked up.
      if (loadIndex_ && facet + kFacetsAhead * kFacetBytes < block.data() + got * kFacetBytes)
        for (int k = 0; k < 3; ++k) {
          const uint8_t* p = facet + kFacetsAhead * kFacetBytes + 12 + 12 * k;
          loadIndex_->Prefetch(ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8));
        }
      int32_t v[3];
      for (int k = 0; k < 3; ++k) {
        const uint8_t* p = facet + 12 + 12 * k;
        v[k] = AddPoint(ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8), 1.0);
      }
      AddTriangleFace(v[0], v[1], v[2], false);
    }
    // A file cut while it is read ends the facets.
    if (got < wanted) break;
  }
  std::fclose(stream);
  return 1;
}

bool ZnModel::ReadAsciiStl(const char* path) {
  std::FILE* stream = platform::OpenFile(path, "r");
  if (!stream) return false;
  TextLines lines(stream);
  // A facet takes about 250 bytes of text.
  if (std::fseek(stream, 0, SEEK_END) == 0 && std::ftell(stream) / 250 >= kPooledFrom) UsePools();
  std::rewind(stream);
  char line[256];
  int32_t vertex[3] = {0, 0, 0};
  long vertices = 0;
  while (lines.Next(line, sizeof line)) {
    if (!std::strstr(line, "vertex")) continue;
    const char* token[4];
    int tokens = 0;
    for (char* p = line; *p && tokens < 4;) {
      while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') *p++ = '\0';
      if (!*p) break;
      token[tokens++] = p;
      while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
    }
    if (tokens < 4) continue;
    double xyz[3];
    for (int k = 0; k < 3; ++k) xyz[k] = ParseNumber(token[k + 1]);
    vertex[vertices % 3] = AddPoint(xyz[0], xyz[1], xyz[2], 1.0);
    if (++vertices % 3 == 0) AddTriangleFace(vertex[0], vertex[1], vertex[2], false);
  }
  std::fclose(stream);
  return true;
}
