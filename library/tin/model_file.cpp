// The model's own file: tagged records headed "#Morwick Model", and the
// load steps every format shares (scaling, the inside-out test).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "containers/zn_list.h"
#include "fileutil/buffered_file.h"
#include "fileutil/file_names.h"
#include "platform/file_system.h"
#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/model_records.h"
#include "tin/zn_model.h"

namespace {

// Lower-cases at most seven ASCII characters into a zero-filled buffer, so "STL" and "Stla" match
// while a longer extension cannot.
bool IsStlExtension(const char* extension) {
  char lower[8] = {};
  for (int i = 0; extension[i] && i < 7; ++i)
    lower[i] = char(extension[i] >= 'A' && extension[i] <= 'Z' ? extension[i] + 32 : extension[i]);
  return std::strcmp(lower, "stl") == 0 || std::strcmp(lower, "stla") == 0;
}

// Each record is a tag byte, a one-byte payload length and the payload; after the first short
// write ok stays false and nothing more is written.
struct Writer {
  BufferedFile& file;
  bool ok = true;
  void Record(uint8_t tag, const std::vector<uint8_t>& payload) {
    uint8_t head[2] = {tag, uint8_t(payload.size())};
    ok = ok && file.Write(head, 1, 2) == 2;
    ok = ok && file.Write(payload.data(), 1, payload.size()) == payload.size();
  }
};

}  // namespace

// Writes the header, then points, edges and shapes in that order, because each later record refers
// to the file numbers of earlier ones, and the reader resolves those numbers as it goes.
bool ZnModel::SaveModel(const char* path, bool compact) {
  std::FILE* stream = platform::OpenFile(path, "wb");
  if (!stream) {
    ZnMessageOutput(Translate("Internal Error: Unable to save Model file"));
    return false;
  }
  bool ok;
  {
    BufferedFile file(stream);
    Writer out{file};
    ModelRecordPayload payload;
    out.Record(kModelTagHeader, ModelHeaderPayload());

    std::vector<int32_t> pointNumber(std::size_t(points_.GetCount()) + 1, 0);
    // Points are numbered 1, 2, 3 in iteration order; pointNumber maps an id to that number and
    // stays 0 for ids never written.
    int32_t next = 0;
    for (int id = points_.Next(0); id; id = points_.Next(id)) {
      const ZnPoint* p = points_.Get(id);
      pointNumber[std::size_t(id)] = ++next;
      payload.Clear();
      payload.Int32(next).Double(p->x).Double(p->y).Double(p->z);
      out.Record(kModelTagPoint, payload.bytes);
    }

    std::vector<int32_t> edgeNumber(std::size_t(edges_.GetCount()) + 1, 0);
    next = 0;
    for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
      const ZnEdge* edge = GetModelEdge(id);
      ++next;
      // In compact form an edge is written only when some shape using it is not a kind 4 or 6
      // face, because such faces go out as triangle records whose edges the reader rebuilds; next
      // still advances, leaving gaps in the numbering.
      if (compact) {
        bool needed = false;
        for (int s = edge->shapes.Next(0); s && !needed; s = edge->shapes.Next(s)) {
          const ZnShape* shape = GetModelShape(edge->shapes.Get(s)->GetId());
          needed = shape && shape->kind != 4 && shape->kind != 6;
        }
        if (!needed) continue;
      }
      edgeNumber[std::size_t(id)] = next;
      payload.Clear();
      // The file's edge runs from the lower to the higher point, so it
      // carries the value as seen in that direction (a zero as +0).
      double value = edge->GetValue(2);
      payload.Int32(next)
          .Int32(pointNumber[std::size_t(edge->Lower())])
          .Int32(pointNumber[std::size_t(edge->Higher())])
          .Double(value == 0 ? 0.0 : value);
      out.Record(kModelTagEdge, payload.bytes);
    }

    next = 0;
    for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
      const ZnShape* shape = GetModelShape(id);
      // A compact face becomes a triangle record of three point numbers, group and colour; a face
      // whose vertices cannot be found is dropped without using a number.
      if (compact && (shape->kind == 4 || shape->kind == 6)) {
        int32_t v[3];
        if (!GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
        ++next;
        payload.Clear();
        for (int32_t vertex : v)
          payload.Int32(vertex > 0 && vertex <= points_.GetCount() ? pointNumber[std::size_t(vertex)]
                                                                   : 0);
        // A colour above 255 writes 7 in the byte and follows with an extended-colour record,
        // which the reader applies to the triangle just read.
        payload.Byte(shape->group).Byte(shape->colour > 255 ? 7 : uint8_t(shape->colour));
        out.Record(kModelTagTriangle, payload.bytes);
        if (shape->colour > 255) {
          payload.Clear();
          payload.UInt16(uint16_t(shape->colour));
          out.Record(kModelTagExtendedColour, payload.bytes);
        }
        continue;
      }
      // Triangles and shapes share one count, as the reader appends both to one list.
      int32_t number = ++next;
      payload.Clear();
      payload.Int32(number).Byte(shape->kind).Byte(shape->group).Byte(uint8_t(shape->colour & 0xff));
      out.Record(kModelTagShape, payload.bytes);
      for (int slot = shape->edges.Next(0); slot; slot = shape->edges.Next(slot)) {
        int32_t edge = std::abs(shape->edges.Get(slot));
        payload.Clear();
        // Edges left out of a compact file map to 0, for which the reader finds no edge.
        payload.Int32(number).Int32(edge <= edges_.GetCount() ? edgeNumber[std::size_t(edge)] : 0);
        out.Record(kModelTagShapeEdge, payload.bytes);
      }
    }
    // The scope closes the BufferedFile before the stream itself is closed.
    ok = out.ok && (file.Flush() || true);
  }
  ok = std::fclose(stream) == 0 && ok;
  return ok;
}

bool ZnModel::LoadModel(const char* path, double scale, int defaultColour, bool quiet,
                        int orientationTest) {
  quiet_ = quiet ? 1 : 0;
  // The look-ups live only while the records are read: scaling and the
  // inside-out test below move and re-link elements they do not follow.
  struct LoadIndexScope {
    ZnModel& model;
    explicit LoadIndexScope(ZnModel& m) : model(m) { model.BeginLoadIndex(); }
    ~LoadIndexScope() { model.EndLoadIndex(); }
  };
  char extension[8];
  if (GetExtension(path, extension, sizeof extension, 4) &&
      IsStlExtension(extension)) {
    int binary;
    {
      LoadIndexScope scope(*this);
      binary = ReadBinaryStl(path);
    }
    // A negative result means the file is not binary STL: it is read as ASCII below, without
    // scaling or the inside-out test.
    if (binary >= 0) {
      if (!binary) return false;
      // Binary STL is loaded like a model file: scaled and tested.
      FinishLoad(scale, orientationTest);
      return true;
    }
    LoadIndexScope scope(*this);
    return ReadAsciiStl(path);
  }
  {
    LoadIndexScope scope(*this);
    if (!ReadModelFile(path, defaultColour)) return false;
  }
  FinishLoad(scale, orientationTest);
  return true;
}

void ZnModel::FinishLoad(double scale, int orientationTest) {
  // A scale of 1 or 0 leaves coordinates alone; otherwise every point is multiplied in place, and
  // the extent is invalidated since it no longer matches.
  if (scale != 1 && scale != 0) {
    for (int id = points_.Next(0); id; id = points_.Next(id)) {
      ZnPoint* p = points_.Get(id);
      p->x *= scale;
      p->y *= scale;
      p->z *= scale;
    }
    points_.SetDelayedBuild(1e-6, false);
    InvalidateExtent();
  }
  if (orientationTest == 1) InsideOutTest();
  if (progressMeter_) progressMeter_->End();
}

void ZnModel::ReportLoadProgress(long consumed, long size) {
  if (!progressMeter_ || size <= 0 || consumed < 0) return;
  // Rounds up: 1 byte of 3 gives (100 + 2) / 3 = 34 percent; the long long product avoids overflow
  // for large files.
  long long percent = (static_cast<long long>(consumed) * 100 + size - 1) / size;
  // Record lengths are counted as written, which can run past the file's end.
  progressMeter_->Update(percent > 100 ? 100 : int(percent));
}

// Averages PointFacing over every point, each given the unit direction from the bounding box
// centre; a point at the centre gets a zero direction. Returns 0 with no box or no points.
double ZnModel::MeanFacing() {
  ZnPoint3 min, max;
  if (!GetBoundingBox(min, max) || !CountPoints()) return 0;
  ZnPoint3 centre{(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
  double sum = 0;
  for (int id = 1; id <= points_.GetCount(); ++id) {
    const ZnPoint* p = points_.Get(id);
    if (!p) continue;
    ZnPoint3 d{p->x - centre.x, p->y - centre.y, p->z - centre.z};
    double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length != 0) d = {d.x / length, d.y / length, d.z / length};
    sum += PointFacing(id, d);
  }
  return sum / CountPoints();
}

void ZnModel::InsideOutTest() {
  ZnPoint3 min, max;
  if (!GetBoundingBox(min, max) || !CountPoints()) return;
  // Only a clearly inward mean flips the solid: -0.3 leaves it, -0.6 continues.
  if (MeanFacing() > -0.5) return;
  if (!quiet_)
    ZnConsolePrint("%s", Translate("\nThe solid seems to be inverted, flipping it right side out."));
  OrientTriangles(false, true, nullptr);
  // Making the lowest flattest face look up turns a closed solid's faces
  // inwards; a solid still facing its centre is turned right side out.
  if (MeanFacing() < 0)
    for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
      // Shapes of kind 4 or 6, the kinds written as triangle faces, are each flipped.
      const ZnShape* shape = GetModelShape(id);
      if (shape->kind == 4 || shape->kind == 6) FlipFace(id);
    }
}
