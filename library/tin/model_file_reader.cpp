// Reading the model file's tagged records.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "containers/zn_list.h"
#include "platform/file_system.h"
#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/model_load_index.h"
#include "tin/model_records.h"
#include "tin/zn_model.h"

std::vector<uint8_t> ModelHeaderPayload() {
  std::vector<uint8_t> payload(kModelHeaderSize, 0);
  char text[64];
  int length = std::snprintf(text, sizeof text, "#Morwick Model %s\n", "$Revision: 21473 $");
  for (int i = 0; i < length; ++i) payload[std::size_t(i)] = uint8_t(text[i]);
  return payload;
}

namespace {

// The fixed payload size of a known tag, whatever the record's length says;
// 0 for a tag that is skipped.
std::size_t PayloadSize(uint8_t tag) {
  switch (tag) {
    case kModelTagHeader: return kModelHeaderSize;
    case kModelTagPoint: return 28;
    case kModelTagEdge: return 20;
    case kModelTagShape: return 7;
    case kModelTagShapeEdge: return 8;
    case kModelTagExtendedColour: return 2;
    case kModelTagTriangle: return 14;
    default: return 0;
  }
}

const char* ShortReadMessage(uint8_t tag) {
  switch (tag) {
    case kModelTagPoint: return "Internal Error: Unable to read Point\n";
    case kModelTagEdge: return "Internal Error: Unable to read Edge\n";
    case kModelTagShape: return "Internal Error: Unable to read Shape\n";
    case kModelTagShapeEdge: return "Internal Error: Unable to read ShapeEdge\n";
    case kModelTagExtendedColour: return "Internal Error: Unable to read Triangle Extended Color\n";
    case kModelTagTriangle: return "Internal Error: Unable to read Triangle\n";
    default: return nullptr;
  }
}

// The file's bytes in large blocks: records are decoded where they lie,
// without a stream call for each field.
class RecordSource {
 public:
  explicit RecordSource(std::FILE* stream) : stream_(stream), buffer_(kBlock) {}
  // Up to `count` bytes at Data(): fewer only at the end of the file.
  std::size_t Have(std::size_t count) {
    if (end_ - at_ < count) Refill(count);
    return std::min(count, end_ - at_);
  }
  const uint8_t* Data() const { return buffer_.data() + at_; }
  void Skip(std::size_t count) { at_ += count; }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  void Refill(std::size_t count) {
    std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
    end_ -= at_;
    at_ = 0;
    while (end_ < count && !ended_) {
      std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, stream_);
      end_ += got;
      if (!got) ended_ = true;
    }
  }

  std::FILE* stream_;
  std::vector<uint8_t> buffer_;
  std::size_t at_ = 0, end_ = 0;
  bool ended_ = false;
};

// A point record as written (tag, length, payload), and how many records
// ahead a point's look-up is prepared.
constexpr std::size_t kPointRecord = 30;
constexpr std::size_t kPointsAhead = 8;

int32_t Lookup(const std::vector<int32_t>& map, int32_t number) {
  return number > 0 && std::size_t(number) <= map.size() ? map[std::size_t(number - 1)] : 0;
}

// Edge numbers to edge ids. A file numbers its edges 1, 2, 3 ... (with gaps
// where the compact form leaves edges out), so numbers up to a bound that
// the file's size sets are kept by position; any other number, which only a
// damaged or foreign file holds, goes to a hash map. A number never mapped
// gives 0.
class EdgeNumberMap {
 public:
  explicit EdgeNumberMap(long fileSize)
      : denseLimit_(std::size_t(std::max(fileSize, 0L)) / 8 + 1024) {}
  void Set(int32_t number, int32_t id) {
    if (number > 0 && std::size_t(number) <= denseLimit_) {
      if (dense_.size() < std::size_t(number))
        dense_.resize(std::min(denseLimit_, std::max(std::size_t(number), 2 * dense_.size())), 0);
      dense_[std::size_t(number - 1)] = id;
    } else {
      sparse_[number] = id;
    }
  }
  int32_t Get(int32_t number) const {
    if (number > 0 && std::size_t(number) <= denseLimit_) return Lookup(dense_, number);
    auto found = sparse_.find(number);
    return found == sparse_.end() ? 0 : found->second;
  }

 private:
  std::size_t denseLimit_;
  std::vector<int32_t> dense_;
  std::unordered_map<int32_t, int32_t> sparse_;
};

}  // namespace

bool ZnModel::ReadModelFile(const char* path, int defaultColour) {
  std::FILE* stream = platform::OpenFile(path, "rb");
  if (!stream) {
    ZnConsolePrint(Translate("File '%s' not found\n"), path);
    return false;
  }
  long fileSize = 0;
  if (std::fseek(stream, 0, SEEK_END) == 0) fileSize = std::ftell(stream);
  std::rewind(stream);
  if (progressMeter_) progressMeter_->Start(Translate("Loading Model..."), 0, 100);
  if (!quiet_) ZnConsolePrint("\n%s...\n", Translate("Loading edges"));

  std::vector<int32_t> pointIds, shapeIds;
  EdgeNumberMap edgeIds(fileSize);
  bool triangle = false;
  int32_t lastTriangle = 0;
  long consumed = 0, records = 0;
  auto colourFor = [&](int colour) {
    return (colour == 0 || colour == 7) && defaultColour > 0 ? defaultColour : colour;
  };
  // About the points of a compact file this size (they grow anyway).
  if (loadIndex_ && fileSize > 0) loadIndex_->ExpectPoints(std::size_t(fileSize) / 64);
  // A triangle face takes 16 bytes, a point 30.
  if (fileSize / 32 >= kPooledFrom) UsePools();
  {
    RecordSource file(stream);
    while (file.Have(2) == 2) {
      const uint8_t tag = file.Data()[0], length = file.Data()[1];
      file.Skip(2);
      consumed += long(length) + 1;
      std::size_t size = PayloadSize(tag);
      if (!size) {
        // An unknown record: skip its bytes.
        std::size_t got = file.Have(length);
        file.Skip(got);
        if (got != length) break;
        continue;
      }
      if (tag == kModelTagPoint && loadIndex_) {
        // Points come in runs of records: the grid slot of one a few
        // records on is fetched while this one is looked up.
        const std::size_t ahead = kPointsAhead * kPointRecord - 2;
        if (file.Have(ahead + kPointRecord) == ahead + kPointRecord) {
          const uint8_t* record = file.Data() + ahead;
          if (record[0] == kModelTagPoint && record[1] == kPointRecord - 2)
            loadIndex_->Prefetch(ModelDouble(record + 6), ModelDouble(record + 14),
                                 ModelDouble(record + 22));
        }
      }
      if (file.Have(size) != size) {
        if (const char* message = ShortReadMessage(tag); message && !quiet_)
          ZnConsolePrint("%s", Translate(message));
        break;
      }
      const uint8_t* payload = file.Data();
      file.Skip(size);
      if (tag != kModelTagExtendedColour) triangle = tag == kModelTagTriangle;
      switch (tag) {
        case kModelTagPoint:
          pointIds.push_back(AddPoint(ModelDouble(payload + 4), ModelDouble(payload + 12),
                                      ModelDouble(payload + 20), 1.0));
          break;
        case kModelTagEdge: {
          int32_t a = Lookup(pointIds, ModelInt32(payload + 4));
          int32_t b = Lookup(pointIds, ModelInt32(payload + 8));
          int32_t id = a && b && a != b ? AddEdge(a, b, ModelDouble(payload + 12)) : 0;
          edgeIds.Set(ModelInt32(payload), id);
          break;
        }
        case kModelTagShape: {
          ZnShape* shape = CreateShape();
          shape->kind = payload[4];
          shape->group = payload[5];
          shape->colour = int16_t(colourFor(payload[6]));
          shapeIds.push_back(AddShape(shape));
          break;
        }
        case kModelTagShapeEdge: {
          int32_t shapeId = Lookup(shapeIds, ModelInt32(payload));
          int32_t edgeId = edgeIds.Get(ModelInt32(payload + 4));
          ZnShape* shape = GetModelShape(shapeId);
          ZnEdge* edge = GetModelEdge(edgeId);
          if (shape && edge) {
            ConnectShape(edge, shapeId, false);
            shape->edges.Add(edgeId);
          }
          break;
        }
        case kModelTagExtendedColour:
          if (triangle) {
            if (ZnShape* face = GetModelShape(lastTriangle))
              face->colour = int16_t(ModelUInt16(payload));
          } else if (!quiet_) {
            ZnConsolePrint("%s", Translate("Internal Error: Extended Color Ignored\n"));
          }
          break;
        case kModelTagTriangle: {
          ZnShape* face = CreateShape();
          face->kind = 6;
          face->group = payload[12];
          face->colour = int16_t(colourFor(payload[13]));
          int32_t id = AddShape(face);
          shapeIds.push_back(id);
          lastTriangle = id;
          int32_t v[4] = {Lookup(pointIds, ModelInt32(payload)),
                          Lookup(pointIds, ModelInt32(payload + 4)),
                          Lookup(pointIds, ModelInt32(payload + 8)), 0};
          v[3] = v[0];
          for (int i = 0; i < 3; ++i) {
            if (!v[i] || !v[i + 1] || v[i] == v[i + 1]) continue;
            int32_t edgeId = AddEdge(v[i], v[i + 1], 0);
            if (ZnEdge* edge = GetModelEdge(edgeId)) {
              ConnectShape(edge, id, true);
              face->edges.Add(edgeId);
            }
          }
          break;
        }
        default:
          break;
      }
      if (++records % 5000 != 0) continue;
      ReportLoadProgress(consumed, fileSize);
      if (!quiet_)
        ZnConsolePrint("%s %ld %s %s %ld %s%c", Translate("Loaded"), long(CountPoints()),
                       Translate("points"), Translate("and"), long(CountEdges()),
                       Translate("edges"), '\r');
    }
  }
  std::fclose(stream);
  return true;
}
