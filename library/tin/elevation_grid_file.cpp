// Reading grid files: the binary "BMGD" form and the line-oriented text
// form, their note lines, and the disk speed test that decides whether a
// binary grid is read in place.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "include/ascii.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/elevation_grid_store.h"
#include "tin/import_line_reader.h"
#include "tin/tin_progress_meter.h"

namespace {

// The binary header is at least this long: node data starts here for 12-byte nodes, or 16 bytes
// later for 2-byte nodes, whose value base and step sit between.
constexpr int64_t kHeaderSize = 168;
// The length of each note record after the node data; the header field at byte 142 must hold this
// same number.
constexpr int kNoteSize = 528;

// Gives the folder part of a path, for placing test files and keying the speed cache: "a/b.grd"
// gives "a", "/x.grd" keeps the root as "/", and "x.grd" gives ".".
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// Returns -1 when the seek to the end fails. Rewinding afterwards lets the caller's first read
// start at byte 0.
int64_t FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(file);
  std::rewind(file);
  return size;
}

// Builds messages such as "g.grd: byte 116: negative grid size"; the unit is "byte" for binary
// files and "line" for text files.
std::string Fail(const char* path, const char* unit, int64_t where, const std::string& what) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, ": %s %lld: ", unit, static_cast<long long>(where));
  return std::string(path) + prefix + what;
}

// Builds the value least significant byte first, whatever the host's byte order, then reinterprets
// the 64 bits as a double. Starting at k = 7 leaves p[0] in the lowest byte.
double LittleDouble(const unsigned char* p) {
  uint64_t bits = 0;
  for (int k = 7; k >= 0; --k) bits = bits << 8 | p[k];
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

// Assembling in uint32_t and converting at the end gives the two's-complement result, so bytes FF
// FF FF FF read as -1.
int32_t LittleInt32(const unsigned char* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Gives 0..65535; it is used for the node size and the note record size.
int LittleUInt16(const unsigned char* p) { return p[0] | p[1] << 8; }

bool EqualNoCase(const std::string& a, const std::string& b) { return EqualAsciiNoCase(a, b); }

// Drops every block of `window` lines that repeats the block kept before
// it (compacting, so a long run of repeats costs no more than one pass).
bool DropRepeats(std::vector<std::string>& lines, std::size_t window) {
  std::vector<std::string> kept;
  kept.reserve(lines.size());
  bool removed = false;
  for (std::size_t i = 0; i < lines.size();) {
    // A block is compared only when a whole window of lines has been kept and a whole window
    // remains. It is compared, case-insensitively, with the last `window` lines kept. For example,
    // with window 2, "A,B,a,b,C" keeps "A,B", skips "a,b" and keeps "C".
    bool same = kept.size() >= window && i + window <= lines.size();
    for (std::size_t k = 0; k < window && same; ++k)
      same = EqualNoCase(lines[i + k], kept[kept.size() - window + k]);
    if (same) {
      // The kept tail is unchanged after a skip, so a third copy of the block is dropped as well.
      i += window;
      removed = true;
    } else {
      kept.push_back(std::move(lines[i++]));
    }
  }
  lines = std::move(kept);
  return removed;
}

void RemoveRepeatedNotes(std::vector<std::string>& notes) {
  // Going from long blocks to single lines lets a repeated 100-line block collapse whole before
  // single-line passes can take it apart. The returned flags are not needed here.
  for (std::size_t window : {1000, 100, 10, 1}) DropRepeats(notes, window);
}

// The reading progress as the callers see it: through the progress
// function when there is one, else on the console meter for grids of more
// than 100000 nodes.
class Progress {
 public:
  // With a callback, the opening text is sent at once with count 0. Without one, the console meter
  // is started only for grids of more than 100000 nodes. `every` must not be 0, because At divides
  // by it.
  Progress(GridProgressFunction fn, int64_t every, int64_t nodes) : fn_(fn), every_(every) {
    if (fn_) fn_("\nReading Cell ...    ", 0);
    else if (nodes > 100000) meter_.Start("Reading Cells ...", 0, long(nodes));
  }
  void At(int64_t i) {
    // Only multiples of `every_` are reported, so node 0 is always reported.
    if (i % every_ != 0) return;
    if (fn_) Send("%c%s> %ld    ", i);
    else meter_.Update(long(i));
  }
  void End(int64_t count) {
    if (fn_) {
      Send("%c%s> %ld    \n", count);
    } else {
      meter_.Update(long(count));
      meter_.End();
    }
  }

 private:
  void Send(const char* format, int64_t count) {
    char text[160];
    // The leading '\r' makes each report overwrite the previous console line. Text longer than the
    // 160-byte buffer is cut off.
    std::snprintf(text, sizeof text, format, '\r', Translate("Reading cell"), long(count));
    fn_(text, long(count));
  }
  GridProgressFunction fn_;
  int64_t every_;
  ZnConsoleProgressMeter meter_;
};

// A number as the C library reads the start of a text ("" gives 0).
double NumberOf(const std::string& line) {
  std::string text(line.c_str());  // up to a NUL byte
  // strtod skips leading blanks and reads the longest numeric prefix: "12.5 m" gives 12.5 and
  // "abc" gives 0. It can also give inf or nan, which callers reject with isfinite.
  return std::strtod(text.c_str(), nullptr);
}

std::string Trimmed(const std::string& line) {
  std::size_t a = 0, b = line.size();
  while (a < b && (line[a] == ' ' || line[a] == '\t' || line[a] == '\r')) ++a;
  while (b > a && (line[b - 1] == ' ' || line[b - 1] == '\t' || line[b - 1] == '\r')) --b;
  return line.substr(a, b - a);
}

bool FiniteGeometry(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

struct OpenResult {
  ElevationGrid* grid = nullptr;
  std::string error;
  // OpenGrid uses this to report the binary reader's error over the text reader's when the file is
  // tagged.
  bool recognised = false;  // the file carries the binary form's tag
};

OpenResult OpenBinary(const char* path, GridProgressFunction progress, int mode, long* noData,
                      bool readNotes) {
  OpenResult r;
  std::FILE* file = platform::OpenFile(path, "rb");
  if (!file) {
    r.error = std::string(path) + ": cannot be opened";
    return r;
  }
  int64_t size = FileSize(file);
  // 184 bytes cover the optional value base and step at 168..183 in the same read. Zero-filling
  // means a short read leaves zeros rather than garbage.
  unsigned char h[184] = {};
  std::size_t got = std::fread(h, 1, sizeof h, file);
  // Every error path closes the file and returns `r` with `recognised` as it stands at that
  // moment.
  auto fail = [&](int64_t at, const std::string& what) {
    r.error = Fail(path, "byte", at, what);
    std::fclose(file);
    return r;
  };
  if (got < 4 || std::memcmp(h, "BMGD", 4) != 0) return fail(0, "not a binary grid (no \"BMGD\" tag)");
  r.recognised = true;
  if (got < std::size_t(kHeaderSize)) return fail(int64_t(got), "header cut short");
  // Header fields used: node data offset at 124, a zero word at 128, node size at 132, note record
  // size at 142, origin at 84/92, step at 100/108, and cell counts at 116/120.
  int32_t offset = LittleInt32(h + 124);
  int nodeSize = LittleUInt16(h + 132);
  if (LittleInt32(h + 128) != 0) return fail(128, "the word at 128 is not 0");
  if (LittleUInt16(h + 142) != kNoteSize) return fail(142, "note record size is not 528");
  double base = 0, valueStep = 0;
  // Only two layouts are accepted: 12-byte nodes at offset 168, and 2-byte coded values at offset
  // 184 with a base and step.
  if (offset == 168 && nodeSize == 12) {
  } else if (offset == 184 && nodeSize == 2) {
    if (got < 184) return fail(int64_t(got), "value base and step cut short");
    base = LittleDouble(h + 168);
    valueStep = LittleDouble(h + 176);
  } else {
    return fail(124, "data offset " + std::to_string(offset) + " does not suit node size " +
                         std::to_string(nodeSize));
  }
  double ox = LittleDouble(h + 84), oy = LittleDouble(h + 92);
  double sx = LittleDouble(h + 100), sy = LittleDouble(h + 108);
  int32_t nx = LittleInt32(h + 116), ny = LittleInt32(h + 120);
  if (!FiniteGeometry(ox, oy, sx, sy) || (nodeSize == 2 && !FiniteGeometry(base, valueStep, 0, 0)))
    return fail(84, "origin, step or value scale is not a finite number");
  if (nx < 0 || ny < 0) return fail(116, "negative grid size");
  if (!GridSizeAllowed(nx, ny))
    return fail(116, "grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " cannot be held");
  // nx and ny count cells, so each axis has one more node: nx = 2, ny = 3 gives 12 nodes.
  int64_t nodes = (int64_t(nx) + 1) * (int64_t(ny) + 1);
  // For example, 12 nodes of 12 bytes at offset 168 end at byte 312. The note records start at
  // `end`.
  int64_t end = offset + nodes * nodeSize;
  // Checked before anything is allocated for the nodes.
  if (size < end)
    return fail(size, "file ends before its " + std::to_string(nodes) + " nodes (needs " +
                          std::to_string(end) + " bytes)");

  bool inPlace = false;
  // The speed test runs only when no no-data count is asked for and the mode is 0 or -2. An
  // in-place grid decodes no nodes now, so it could not count them.
  if (!noData && (mode == 0 || mode == -2)) {
    std::string temp = platform::GetFolderPath(platform::Folder::Temp, true);
    long tempSpeed = DiskSpeedTest((temp + "/test.bin").c_str(), 1000);
    long hereSpeed = DiskSpeedTest((FolderOf(path) + "/gridspeed.bin").c_str(), 1000);
    // The file's own folder wins when it reaches 75% of the temporary folder's speed. With a local
    // speed of 300 against 400, 30000 / 400 = 75, so the grid is read in place; 299 gives 74, so
    // it is not. If the temporary folder's test failed (<= 0), any positive local speed wins.
    inPlace = hereSpeed > 0 && (tempSpeed <= 0 || hereSpeed * 100 / tempSpeed >= 75);
  }
  ElevationGrid* grid = CreateGrid(ox, oy, sx, sy, nx, ny, mode, false);
  if (!grid) return fail(116, "grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " cannot be held");
  long missing = 0;
  if (inPlace) {
    if (!GridStoreAccess::SetUpInPlace(grid, path, offset, nodeSize, base, valueStep)) {
      ReleaseGrid(grid);
      return fail(offset, "no memory for the read window");
    }
  } else {
    // The console meter shows whole percents: a look every 1000 nodes
    // meets each of them on grids of more than 100000 nodes.
    Progress meter(progress, progress ? 500000 : 1000, nodes);
    std::fseek(file, long(offset), SEEK_SET);
    // Sized for 100 nodes of the largest accepted node size (12 bytes).
    unsigned char chunk[100 * 12];
    for (int64_t i = 0; i < nodes; i += 100) {
      int64_t want = std::min<int64_t>(100, nodes - i);
      // fread counts whole nodes, so a final partial node counts as missing.
      if (std::fread(chunk, std::size_t(nodeSize), std::size_t(want), file) != std::size_t(want)) {
        ReleaseGrid(grid);
        return fail(offset + i * nodeSize, "node data cut short");
      }
      for (int64_t k = 0; k < want; ++k) {
        meter.At(i + k);
        GridNode node = GridStoreAccess::DecodeValue(chunk + k * nodeSize, nodeSize, base, valueStep);
        if (!node.HasData()) ++missing;
        SetGridNode(grid, i + k, node);
      }
    }
    meter.End(nodes);
  }
  if (readNotes) {
    // Notes are 528-byte records after the node data. Each one is taken up to its first NUL byte,
    // or whole if it has none. A short final record is kept, and then reading stops.
    std::fseek(file, long(end), SEEK_SET);
    char record[kNoteSize];
    std::size_t n;
    while ((n = std::fread(record, 1, sizeof record, file)) > 0) {
      grid->notes.emplace_back(record, strnlen(record, n));
      if (n < sizeof record) break;
    }
    RemoveRepeatedNotes(grid->notes);
  }
  std::fclose(file);
  if (noData) *noData = missing;
  r.grid = grid;
  return r;
}

OpenResult OpenText(const char* path, GridProgressFunction progress, int mode, long* noData,
                    bool readNotes) {
  OpenResult r;
  std::FILE* file = platform::OpenFile(path, "rb");
  if (!file) {
    r.error = std::string(path) + ": cannot be opened";
    return r;
  }
  // Used only as a lower bound on the file length. A failed size (-1) skips the check.
  int64_t size = FileSize(file);
  ImportLineReader lines(file);
  std::string line;
  auto fail = [&](const std::string& what) {
    r.error = Fail(path, "line", lines.Number(), what);
    std::fclose(file);
    return r;
  };
  // The six header lines hold, in order, minY, minX, maxY, maxX, nx and ny.
  double header[6];
  for (double& value : header) {
    if (!lines.Next(&line, 121)) return fail("file ends inside the six header lines");
    value = NumberOf(line);
    if (!std::isfinite(value)) return fail("header value is not a finite number");
  }
  double minY = header[0], minX = header[1], maxY = header[2], maxX = header[3];
  // Checked before converting to int32_t, because converting a double out of its range is
  // undefined. Fractions are truncated: 10.7 gives 10.
  if (std::fabs(header[4]) >= 2147483648.0 || std::fabs(header[5]) >= 2147483648.0)
    return fail("grid size out of range");
  int32_t nx = int32_t(header[4]), ny = int32_t(header[5]);
  // Zero is rejected because it would divide the extent by zero just below.
  if (nx == 0 || ny == 0) return fail("grid size is 0");
  if (nx < 0 || ny < 0) return fail("negative grid size");
  // For example, minX 0, maxX 100 and nx 4 give sx = 25. Reversed extents give negative steps,
  // which are accepted when finite.
  double sx = (maxX - minX) / nx, sy = (maxY - minY) / ny;
  if (!FiniteGeometry(minX, minY, sx, sy)) return fail("extent is not finite");
  int64_t nodes = (int64_t(nx) + 1) * (int64_t(ny) + 1);
  // Every node takes a line of at least one byte: checked before the store
  // is allocated.
  if (size >= 0 && size < nodes) return fail("file is too short for " + std::to_string(nodes) + " nodes");
  ElevationGrid* grid = CreateGrid(minX, minY, sx, sy, nx, ny, mode, false);
  // The store is allocated now, so a store that cannot be made fails the open rather than each
  // later SetGridNode call.
  if (grid && !GridStoreAccess::Ensure(grid)) {
    ReleaseGrid(grid);
    grid = nullptr;
  }
  if (!grid) return fail("grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " cannot be held");
  Progress meter(progress, progress ? 50000 : 1000, nodes);
  long missing = 0;
  for (int64_t i = 0; i < nodes; ++i) {
    if (!lines.Next(&line, 127)) {
      ReleaseGrid(grid);
      return fail("file ends before node " + std::to_string(i) + " of " + std::to_string(nodes));
    }
    meter.At(i);
    GridNode node;
    // A line starting with 'N' is a blank node. A non-finite number becomes a blank node with
    // value 0. The no-data value itself keeps its value but is marked as having no data.
    if (!line.empty() && line[0] == 'N') {
      node.data = '0';
    } else {
      node.value = NumberOf(line);
      if (!std::isfinite(node.value)) {
        node.value = 0;
        node.data = '0';
      } else {
        node.data = node.value == kGridNoData ? '0' : '1';
      }
    }
    if (!node.HasData()) ++missing;
    SetGridNode(grid, i, node);
  }
  meter.End(nodes);
  if (readNotes) {
    // Every line after the nodes is a note, with no length limit. Lines that are empty after
    // trimming are dropped.
    while (lines.Next(&line, std::numeric_limits<std::size_t>::max())) {
      std::string note = Trimmed(line);
      if (!note.empty()) grid->notes.push_back(note);
    }
    RemoveRepeatedNotes(grid->notes);
  }
  std::fclose(file);
  if (noData) *noData = missing;
  r.grid = grid;
  return r;
}

// Guards the cache of speed test results, which is keyed by folder.
std::mutex speedLock;
std::map<std::string, long>& SpeedCache() {
  static std::map<std::string, long> cache;
  return cache;
}

}  // namespace

ElevationGrid* OpenGrid(const char* path, GridProgressFunction progress, int memoryMode,
                        long* noDataCount, bool readNotes) {
  // Clears the error left by any earlier open.
  SetGridError("");
  if (!path || !*path) {
    SetGridError("no grid file named");
    return nullptr;
  }
  // The binary form is tried first, and the text form only when it yields no grid. If both fail,
  // the binary error is reported when the file had the "BMGD" tag: a tagged but truncated file
  // reports its byte error, not the text reader's complaint.
  OpenResult r = OpenBinary(path, progress, memoryMode, noDataCount, readNotes);
  if (!r.grid) {
    OpenResult text = OpenText(path, progress, memoryMode, noDataCount, readNotes);
    if (!text.grid) {
      ZnConsolePrint("\n%s '%s'.", Translate("Error: unable to open file"), path);
      SetGridError(r.recognised ? r.error : text.error);
      return nullptr;
    }
    r = text;
  }
  // Each grid that is returned records the path it was read from.
  r.grid->path = path;
  return r.grid;
}

void ClearDiskSpeedCache() {
  std::lock_guard<std::mutex> lock(speedLock);
  // After this, the next test of each folder runs again instead of returning the stored result.
  SpeedCache().clear();
}

long DiskSpeedTest(const char* path, int blocks) {
  // Results, including failures (-1), are cached per folder for the life of the process. The lock
  // is not held during the test, so two threads may test the same folder, and the later result is
  // the one kept.
  std::string folder = FolderOf(path ? path : "");
  {
    std::lock_guard<std::mutex> lock(speedLock);
    auto found = SpeedCache().find(folder);
    if (found != SpeedCache().end()) return found->second;
  }
  // A fresh name beside the one asked for: an existing file of that name is
  // never overwritten or deleted.
  static std::atomic<unsigned> counter{0};
  std::string file;
  for (int attempt = 0; attempt < 1000 && file.empty(); ++attempt) {
    char suffix[48];
    // Candidate names append ".processid_counter" to the name asked for. If 1000 candidates all
    // exist, `file` stays empty and the result is -1.
    std::snprintf(suffix, sizeof suffix, ".%lu_%u", platform::GetCurrentProcessId(), counter.fetch_add(1));
    std::string candidate = std::string(path) + suffix;
    if (platform::GetFileAttributesA(candidate.c_str()) == platform::INVALID_FILE_ATTRIBUTES)
      file = candidate;
  }
  long count = -1;
  std::FILE* stream = file.empty() ? nullptr : platform::OpenFile(file.c_str(), "wb+");
  if (stream) {
    // At least 2 blocks are needed, because offsets are drawn modulo blocks - 1.
    blocks = std::max(blocks, 2);
    char zeros[100] = {};
    bool ok = true;
    // Writes blocks × 100 zero bytes: 1000 blocks make 100000 bytes.
    for (int k = 0; k < blocks && ok; ++k) ok = std::fwrite(zeros, 1, 100, stream) == 100;
    std::fclose(stream);
    stream = ok ? platform::OpenFile(file.c_str(), "r+b") : nullptr;
  }
  if (stream) {
    // With buffering off, each read and write reaches the operating system instead of a stdio
    // buffer.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    // A fixed seed gives every test the same sequence of offsets.
    std::minstd_rand random(12345);
    char block[100];
    int millis = std::max(1, GridPolicy().speedTestMillis);
    auto start = std::chrono::steady_clock::now();
    auto until = start + std::chrono::milliseconds(millis);
    long operations = 0;
    while (std::chrono::steady_clock::now() < until) {
      // Offsets are multiples of 100 from 0 to (blocks - 2) × 100, so each 100-byte read fits
      // inside the file.
      long at = long(random() % unsigned(blocks - 1)) * 100;
      std::fseek(stream, at, SEEK_SET);
      if (std::fread(block, 1, 100, stream) != 100) break;
      // C requires a positioning call between reading and writing on an update stream.
      std::fseek(stream, 0, SEEK_CUR);
      std::fwrite(block, 1, 100, stream);
      ++operations;
    }
    std::fclose(stream);
    // Counted per 5 seconds whatever the test's own duration.
    count = long(double(operations) * 5000.0 / millis);
  }
  // The test file is removed whether or not the test succeeded.
  if (!file.empty()) std::remove(platform::NativePath(file.c_str()).c_str());
  std::lock_guard<std::mutex> lock(speedLock);
  SpeedCache()[folder] = count;
  return count;
}
