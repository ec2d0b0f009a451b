// BufferedFile reads driven by random item sizes and counts over random
// file contents. Every item handed out must be the file's next bytes, in
// order, and no call may read or write outside its buffers.
//
// Input: one byte with the number of calls (at most 64), two bytes with the
// file length in KiB (at most 639; 0: the seed's own length), then 4 bytes
// per call, then the seed of the file contents. A seed shorter than the
// file is repeated, each round xor-ed with its number, so that small inputs
// make files that pass the window several times. A call is: kind (low 2 bits: read, read,
// flush, end test), size (two bytes, scaled so that sizes pass the 256 KiB
// window), count (one byte).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fileutil/buffered_file.h"

namespace {

struct Call {
  uint8_t kind;
  std::size_t size;
  std::size_t count;
};

constexpr std::size_t kMaxCalls = 64;
// Bytes one read may ask for, and all reads of one input together: enough
// to pass the 256 KiB window several times, small enough to keep inputs fast.
constexpr std::size_t kMaxRequest = 1u << 20;
constexpr std::size_t kMaxRequestTotal = 4u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::size_t calls = std::min<std::size_t>(data[0], kMaxCalls);
  std::size_t lengthKiB = (std::size_t(data[1]) | std::size_t(data[2]) << 8) % 640;
  data += 2;
  size -= 2;
  if (size < 1 + calls * 4) return 0;
  const uint8_t* seed = data + 1 + calls * 4;
  const std::size_t seedSize = size - 1 - calls * 4;
  std::vector<uint8_t> generated(lengthKiB && seedSize ? lengthKiB * 1024 : seedSize);
  for (std::size_t i = 0; i < generated.size(); ++i)
    generated[i] = uint8_t(seed[i % seedSize] ^ (i / seedSize));
  const uint8_t* content = generated.data();
  const std::size_t contentSize = generated.size();
  // Asking for much more than the file holds tests nothing new.
  std::size_t budget = std::min(kMaxRequestTotal, 2 * contentSize + 65536);
  std::vector<Call> plan;
  for (std::size_t i = 0; i < calls; ++i) {
    const uint8_t* c = data + 1 + i * 4;
    std::size_t raw = std::size_t(c[1]) | std::size_t(c[2]) << 8;
    // Small sizes are common, large ones reach past the window.
    std::size_t itemSize = (c[0] & 0x80) ? raw * 9 : (raw % 64) + 1;
    std::size_t count = c[3];
    if (itemSize == 0 || itemSize * count > kMaxRequest) count = kMaxRequest / (itemSize + 1);
    if (itemSize * count > budget) count = budget / itemSize;
    budget -= itemSize * count;
    plan.push_back({uint8_t(c[0] & 3), itemSize, count});
  }

  // fmemopen cannot open an empty buffer; an empty file is a real tmpfile.
  std::FILE* stream = contentSize ? fmemopen(generated.data(), contentSize, "rb") : std::tmpfile();
  if (!stream) return 0;
  {
    BufferedFile buffered(stream);
    std::size_t consumed = 0;  // bytes handed out so far
    for (const Call& call : plan) {
      switch (call.kind) {
        case 0:
        case 1: {
          std::vector<uint8_t> out(call.size * call.count);
          std::size_t items = buffered.Read(out.data(), call.size, call.count);
          if (items > call.count) std::abort();
          std::size_t bytes = items * call.size;
          if (consumed + bytes > contentSize ||
              (bytes && std::memcmp(out.data(), content + consumed, bytes) != 0))
            std::abort();
          consumed += bytes;
          break;
        }
        case 2:
          // Dropping the window moves the reader on to where the stream is;
          // follow it there.
          if (buffered.Flush() != 0) std::abort();
          consumed = std::size_t(std::ftell(stream));
          break;
        default:
          // At the end every byte has been handed out (or dropped by Flush).
          if (buffered.AtEnd() && consumed != contentSize) std::abort();
          break;
      }
    }
  }
  std::fclose(stream);
  return 0;
}
