// Reading the binary form's records: points, edges, triangles by edges or
// by points, settings, properties, history chunks and stored surfaces.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/memory_status.h"
#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/history_step.h"
#include "tin/tin_block_reader.h"
#include "tin/tin_file_format.h"
#include "tin/tin_progress_meter.h"
#include "tin/zn_tin.h"
#include "unirecord/record_forms.h"

using namespace tinfile;

namespace {

// Stored surfaces inside stored surfaces: deeper nesting than this is a
// damaged file, and following it would exhaust the stack.
constexpr int kMaxNesting = 32;
// Below this many free bytes loading stops before the system refuses.
constexpr uint64_t kMemoryFloor = 0x1fffff;
// Tolerances outside this range would make every point one, or turn the
// tolerance grid into numbers no integer holds.
constexpr double kSmallestTolerance = 1e-15, kLargestTolerance = 1e15;

}  // namespace

// The top-level read starts at nesting depth 0 and at byte 0 of the file. The result is the number
// of bytes read, or -1 when the load radius shrank and the caller should read again with the new
// radius.
long ZnTIN::ReadBinaryTIN(TinBlockReader& file, long size) { return ReadBinaryRecords(file, size, 0, 0); }

// Reads records until the reader runs out, a stored-end record, or a stop. Each record is a tag
// byte and a length byte, then a payload whose size is fixed by the tag or, for the variable
// kinds, given by the length byte. A nested stored surface recurses with depth + 1 and its own
// start offset, so error positions stay counted from the file start. The returned count leaves
// that offset out.
long ZnTIN::ReadBinaryRecords(TinBlockReader& file, long size, int depth, long offset) {
  ZnConsoleProgressMeter meter;
  // Nested calls pass size 0, so they never show a meter, and the percentage at the foot of the
  // loop never divides by zero.
  const bool showProgress = size > 0 && !quiet_;
  if (showProgress) meter.Start("Loading TIN...", 0, 100);

  // These map a record's position in the file to the id it got here. A record that was left out
  // still pushes 0, so later references keep their positions.
  std::vector<int32_t> pointIds, edgeIds;
  std::vector<uint8_t> historyBytes;
  std::vector<std::unique_ptr<ZnUniRecord>> historyRecords;
  int32_t currentTriangle = 0;
  double largest = 0;  // squared distance of the farthest kept point
  long consumed = 0, records = 0;
  // The record being decoded, in the reader's block.
  const uint8_t* payload = nullptr;
  bool stop = false;

  // consumed grows by whatever Take reports, even when it fails, so the byte count follows the
  // reader.
  auto read = [&](int n) {
    std::size_t got = 0;
    payload = file.Take(std::size_t(n), &got);
    consumed += long(got);
    return payload != nullptr;
  };
  // Marks the load as failed and ends this level. What was read so far stays in the surface.
  auto shortRead = [&](const char* message, const char* what, long at) {
    FileProgress(Translate(message), "%s");
    NoteFileError("byte %ld: the file ends inside %s record", at, what);
    loadError = 1;
    stop = true;
  };
  auto outOfMemory = [&](long at) {
    SetLowMemory(true);
    loadError = 1;
    NoteFileError("byte %ld: memory too low", at);
    stop = true;
  };
  // Notes the error but lets the loop go on, so one bad record loses only itself.
  auto dropped = [&](long at, const char* what) {
    loadError = 1;
    NoteFileError("byte %ld: %s", at, what);
  };
  // A following full-colour record applies to currentTriangle. Storing 0 for a triangle that was
  // left out keeps that colour off the previous triangle.
  auto setTriangle = [&](int32_t id, uint8_t colourByte) {
    currentTriangle = id;
    if (ZnTri* t = GetTriangle(id)) t->colour = int16_t(colourByte);
  };

  while (!stop && !file.AtEnd()) {
    std::size_t headBytes = 0;
    const uint8_t* head = file.Take(2, &headBytes);
    if (!head) break;
    // The offset of the tag byte itself, taken before the two head bytes are counted.
    const long at = offset + consumed;
    consumed += 2;
    const uint8_t tag = head[0];
    const int length = head[1];
    switch (tag) {
      case kHeader:
        if (!read(kHeaderSize)) stop = true;
        break;
      case kSettings: {
        if (!read(kSettingsSize)) {
          stop = true;
          break;
        }
        // The tolerance is the double at the start of the payload; byte 8 holds the structure
        // flag.
        double tolerance = GetDouble(payload);
        if (std::isfinite(tolerance) && tolerance >= kSmallestTolerance && tolerance <= kLargestTolerance)
          tolerance_ = tolerance;
        else
          dropped(at, "tolerance out of range, kept the current one");
        keepStructure = payload[8] ? 1 : 0;
        break;
      }
      case kPoint:
      case kStoredPoint:
      case kPoint3D: {
        // The first 3D point switches the surface to true 3D before any point is added.
        if (tag == kPoint3D && !true3D_) SetTrue3D();
        if (!read(kPointSize)) {
          shortRead("Internal Error: Unable to read Point\n", "a point", at);
          break;
        }
        // The payload has 4 leading bytes, then x, y and z as doubles at bytes 4, 12 and 20.
        double x = GetDouble(payload + 4), y = GetDouble(payload + 12), z = GetDouble(payload + 20);
        double dx = x - loadReference.x, dy = y - loadReference.y, dz = z - loadReference.z;
        double d2 = dx * dx + dy * dy + dz * dz;
        int32_t id = 0;
        // Distance is measured in 3D from loadReference. A point outside the radius is dropped but
        // still takes its place in pointIds.
        if (d2 > loadRadius * loadRadius) {
          dropped(at, "point beyond the load radius left out");
        } else {
          if (d2 > largest) largest = d2;
          if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            // Infinite coordinates are as unusable as a missing elevation.
            char text[128];
            std::snprintf(text, sizeof text, Translate("Internal Error: Bad point elevation at (%f,%f)\n"), x, y);
            FileProgress(text, "%s");
            dropped(at, "point with a coordinate that is not a finite number left out");
          } else {
            id = AddPoint(x, y, z, 1.0);
            if (!id) {
              if (IsLowMemory()) {
                outOfMemory(at);
                break;
              }
              dropped(at, "point could not be added");
            } else if (CountPoints() > loadLimit) {
              // Example: if the farthest kept point lies 100 away, largest is 10000 and the radius
              // becomes 100 / 1.41, about 70.9. That circle holds about half the area, and -1 asks
              // the caller to load again with it.
              double radius = std::sqrt(largest) / 1.41;
              // A radius that no longer shrinks cannot bring the count
              // under the limit: keep what fits instead of restarting for ever.
              if (radius < loadRadius) {
                loadRadius = radius;
                meter.End();
                return -1;
              }
              dropped(at, "more points than the load limit at the load reference point");
              stop = true;
            }
          }
        }
        // Pushed even when id is 0, so edge and triangle references stay aligned.
        pointIds.push_back(id);
        break;
      }
      case kEdge:
      case kStoredEdge:
      case kPlainEdge:
      case kStoredPlainEdge: {
        // Only the flagged kinds carry the hard flag at byte 20 and the mark at byte 21.
        const bool flagged = tag == kEdge || tag == kStoredEdge;
        if (!read(flagged ? kEdgeSize : kPlainEdgeSize)) {
          shortRead("Internal Error: Unable to read Edge\n", "an edge", at);
          break;
        }
        int32_t a = Lookup(pointIds, GetInt32(payload + 4));
        int32_t b = Lookup(pointIds, GetInt32(payload + 8));
        int32_t id = 0;
        if (a && b && a != b) {
          id = AddEdge(a, b, GetDouble(payload + 12));
          if (id <= 0) {
            id = 0;
            if (IsLowMemory()) {
              outOfMemory(at);
              break;
            }
          }
        }
        if (!id) dropped(at, "edge without two distinct points left out");
        edgeIds.push_back(id);
        if (ZnUniEdge* edge = GetUniEdge(id); edge && flagged) {
          edge->mark = payload[21];
          if (payload[20]) SetEdgeHard(id);
        }
        break;
      }
      case kEdgeAttributes: {
        if (!read(length)) {
          shortRead("Internal Error: Unable to read Edge data\n", "an edge data", at);
          break;
        }
        // A shorter edge-data record is consumed but not applied.
        if (length < 6) break;
        // The stored edge reference may be negative; its magnitude picks the edge.
        ZnUniEdge* edge = GetUniEdge(Lookup(edgeIds, std::llabs(int64_t(GetInt32(payload)))));
        if (!edge) break;
        edge->mark = payload[4];
        if (payload[5]) SetEdgeHard(edge->GetId());
        break;
      }
      case kTriangleByEdges:
      case kStoredTriangleByEdges: {
        if (!read(kTriangleSize)) {
          shortRead("Internal Error: Unable to read Triangle\n", "a triangle", at);
          break;
        }
        int32_t ref[3];
        // Unlike the point lookups, these keep the sign of each edge reference.
        for (int i = 0; i < 3; ++i) ref[i] = LookupSigned(edgeIds, GetInt32(payload + 4 * i));
        int32_t id = 0;
        // The edges are checked to close a triangle before one is made from them.
        if (ref[0] && ref[1] && ref[2] && EdgesCloseTriangle(ref[0], ref[1], ref[2])) {
          id = AddTriangle(ref[0], ref[1], ref[2], 0, 0);
          if (!id && IsLowMemory()) {
            outOfMemory(at);
            break;
          }
        }
        if (!id) dropped(at, "triangle whose edges are missing or do not close left out");
        setTriangle(id, payload[12]);
        break;
      }
      case kTriangleByPoints:
      case kStoredTriangleByPoints:
      case kTriangleByPoints3D: {
        if (!read(kTriangleSize)) {
          shortRead("Internal Error: Unable to read Triangle\n", "a triangle", at);
          break;
        }
        int32_t p[3];
        for (int i = 0; i < 3; ++i) p[i] = Lookup(pointIds, GetInt32(payload + 4 * i));
        int32_t id = 0;
        if (p[0] && p[1] && p[2] && p[0] != p[1] && p[1] != p[2] && p[2] != p[0]) {
          int32_t e[3] = {AddEdge(p[0], p[1]), AddEdge(p[1], p[2]), AddEdge(p[2], p[0])};
          if ((e[0] <= 0 || e[1] <= 0 || e[2] <= 0) && IsLowMemory()) {
            outOfMemory(at);
            break;
          }
          // Three distinct positive edge ids are needed before a triangle is attempted.
          if (e[0] > 0 && e[1] > 0 && e[2] > 0 && e[0] != e[1] && e[1] != e[2] && e[2] != e[0]) {
            id = AddTriangle(e[0], e[1], e[2], 0, 0);
            if (!id && IsLowMemory()) {
              outOfMemory(at);
              break;
            }
            // A triangle whose vertices cannot be read back is removed again and counted as left
            // out.
            if (id && !GetTriangleVertices(id, nullptr, nullptr, nullptr)) {
              RemoveShape(id, false);
              id = 0;
            }
          }
        }
        if (!id) dropped(at, "triangle without three distinct points left out");
        setTriangle(id, payload[12]);
        break;
      }
      case kFullColour:
        if (!read(kFullColourSize)) {
          shortRead("Internal Error: Unable to read Triangle Extended Color\n", "a colour", at);
          break;
        }
        // A 16-bit little-endian colour that replaces the byte colour of the last triangle record.
        if (ZnTri* t = GetTriangle(currentTriangle)) t->colour = int16_t(uint16_t(payload[0] | payload[1] << 8));
        break;
      case kProperty: {
        // A zero-length property has no payload, and there would be no byte to terminate.
        if (!length) break;
        if (!read(length)) {
          dropped(at, "the file ends inside a property record");
          stop = true;
          break;
        }
        char text[256];
        // length is at most 255, so it fits text. The last payload byte is overwritten by the
        // terminator. Example: "a=b" followed by one byte, length 4, gives name "a" and value "b".
        // Text without '=' is ignored.
        std::memcpy(text, payload, std::size_t(length));
        text[length - 1] = 0;
        if (char* equals = std::strchr(text, '=')) {
          *equals = 0;
          properties_.AddValue(text, equals + 1, 1, nullptr);
        }
        break;
      }
      // History spans records: kHistoryMore payloads collect until a kHistoryLast, and then all
      // the bytes are decoded as one record. Without history_ the bytes are still consumed.
      case kHistoryMore:
      case kHistoryLast: {
        if (!read(length)) {
          dropped(at, "the file ends inside a history record");
          stop = true;
          break;
        }
        if (!history_) break;
        historyBytes.insert(historyBytes.end(), payload, payload + length);
        if (tag == kHistoryMore) break;
        ZnMemBlob blob;
        auto record = std::make_unique<ZnUniRecord>();
        if (!historyBytes.empty() && blob.Append(historyBytes.data(), uint32_t(historyBytes.size())) &&
            ReadRecord(blob, record.get(), 0, 0) >= 1)
          historyRecords.push_back(std::move(record));
        else
          dropped(at, "unreadable history record left out");
        historyBytes.clear();
        break;
      }
      case kStoredStart: {
        // Checked before recursing, so a damaged file cannot nest without limit.
        if (depth >= kMaxNesting) {
          dropped(at, "stored surfaces nested too deeply");
          stop = true;
          break;
        }
        auto nested = std::make_unique<ZnTIN>(0);
        nested->SetQuiet(quiet_);
        // The nested read shares this reader and its position. The bytes it takes are added here,
        // and a -1 from inside passes the restart up.
        long got = nested->ReadBinaryRecords(file, 0, depth + 1, offset + consumed);
        if (got < 0) {
          meter.End();
          return -1;
        }
        consumed += got;
        if (nested->loadError) {
          loadError = 1;
          if (fileErrorText_.empty()) fileErrorText_ = nested->fileErrorText_;
        }
        if (nested->IsLowMemory()) {
          outOfMemory(offset + consumed);
          break;
        }
        // A stored surface that carries nothing is not kept: a damaged file
        // could otherwise make a surface of every four bytes.
        if (nested->CountPoints() || nested->properties_.CountValues() || nested->CountStoredSurfaces())
          storedSurfaces_.Add(nested.release());
        break;
      }
      // Ends this level only; a parent call carries on after it.
      case kStoredEnd:
        stop = true;
        break;
      // An unknown tag is skipped by its length byte, so loading goes on past it.
      default:
        if (!read(length)) stop = true;
        break;
    }
    // Low memory set by any step above ends loading at once.
    if (IsLowMemory()) {
      loadError = 1;
      break;
    }
    ++records;
    // Free memory is asked for only every 2048 records.
    if (records % 2048 == 0 && platform::GetFreeMemoryBytes() <= kMemoryFloor) {
      if (!quiet_ && progressSink_) progressSink_(Translate("ERROR: Low memory, TIN loading aborted\n"));
      SetLowMemory(true);
      loadError = 1;
      NoteFileError("byte %ld: memory too low", offset + consumed);
      break;
    }
    if (records % 25000 == 0 && showProgress) {
      // The percentage is rounded up: 1 byte of 1000 gives (100 + 999) / 1000, which truncates to
      // 1.
      meter.Update(long((double(consumed) * 100 + double(size) - 1) / double(size)));
      char text[128];
      std::snprintf(text, sizeof text, Translate("Loaded %ld points and %ld edges\n"), long(CountPoints()),
                    long(CountEdges()));
      if (progressSink_) progressSink_(text);
      // Ends in '\r' so each console update overwrites the last.
      std::snprintf(text, sizeof text, Translate("Loaded %ld points and %ld edges%c"), long(CountPoints()),
                    long(CountEdges()), '\r');
      ZnConsolePrint("%s", text);
    }
  }

  if (showProgress) meter.End();
  // History is replaced only once the loop ends, with steps in file order. A -1 return leaves it
  // untouched.
  if (history_) {
    history_->Clear();
    for (const auto& record : historyRecords) {
      if (HistoryStep* step = history_->OpenStep()) {
        step->Assign(*record);
        history_->CloseStep(step);
      }
    }
  }
  return consumed;
}
