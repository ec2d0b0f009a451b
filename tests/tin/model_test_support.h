// Shared helpers of the solid-model tests: temporary files, byte building
// and model summaries (the console capture is tin_fixture.h's).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/process.h"
#include "tin/console.h"
#include "tin/zn_model.h"
#include "tin_fixture.h"

namespace model_test {

// The folder name carries the process id, so test processes running side by side do not share
// files. create_directories does nothing when the folder exists, and every TempPath call runs it
// again, so the folder is always there before a file in it is opened.
inline std::filesystem::path TempDir() {
  auto dir = std::filesystem::temp_directory_path() /
             ("zn_model_test_" + std::to_string(platform::GetCurrentProcessId()));
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string TempPath(const std::string& name) { return (TempDir() / name).string(); }

// The whole file comes back as bytes. A file that cannot be opened gives an empty vector, because
// the stream iterator then equals the end iterator at once.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Opening without an append flag truncates the file, so the bytes replace any earlier content.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Hand-built record bytes: tag, length, then the fields as given.
struct Bytes {
  // The bytes built so far. Every builder method appends to this and returns the builder so calls
  // can be chained.
  std::vector<uint8_t> b;
  Bytes& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // The bytes are little-endian whatever the host order. The cast through uint32_t keeps the
  // two's-complement pattern, so -1 gives ff ff ff ff and 258 gives 02 01 00 00.
  Bytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) U8(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  Bytes& U16(uint16_t v) { return U8(uint8_t(v & 0xff)).U8(uint8_t(v >> 8)); }
  // memcpy takes the IEEE bit pattern unchanged, and the shifts write it low byte first.
  Bytes& F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) U8(uint8_t(u >> (8 * i)));
    return *this;
  }
  Bytes& F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) U8(uint8_t(u >> (8 * i)));
    return *this;
  }
  // Tag 0, length 255, then exactly 255 bytes: the text followed by zeros. Text longer than 255
  // bytes would be cut short.
  Bytes& Header() {
    U8(0).U8(255);
    const char* text = "#Morwick Model $Revision: 21473 $\n";
    std::size_t n = std::strlen(text);
    for (std::size_t i = 0; i < 255; ++i) U8(i < n ? uint8_t(text[i]) : 0);
    return *this;
  }
  // Each length byte counts the fields after it. For a point that is 4 + 3×8 = 28, for an edge 3×4
  // + 8 = 20, for a shape 4 + 3 = 7, and for a triangle 3×4 + 2 = 14.
  Bytes& Point(int32_t n, double x, double y, double z) { return U8(1).U8(28).I32(n).F64(x).F64(y).F64(z); }
  Bytes& Edge(int32_t n, int32_t a, int32_t b, double v) { return U8(2).U8(20).I32(n).I32(a).I32(b).F64(v); }
  Bytes& Shape(int32_t n, uint8_t kind, uint8_t group, uint8_t colour) {
    return U8(5).U8(7).I32(n).U8(kind).U8(group).U8(colour);
  }
  Bytes& ShapeEdge(int32_t s, int32_t e) { return U8(6).U8(8).I32(s).I32(e); }
  Bytes& Triangle(int32_t a, int32_t b, int32_t c, uint8_t group, uint8_t colour) {
    return U8(23).U8(14).I32(a).I32(b).I32(c).U8(group).U8(colour);
  }
  Bytes& Colour(uint16_t colour) { return U8(17).U8(2).U16(colour); }
};

using Triple = std::tuple<double, double, double>;

// A missing id gives a fixed triple instead of a null dereference, so the comparison fails instead
// of crashing.
inline Triple At(ZnModel& m, int32_t id) {
  const ZnPoint* p = m.GetPoint(id);
  return p ? Triple{p->x, p->y, p->z} : Triple{98765432.1, 0, 0};
}

// Every triangle face as its three vertex locations, in id order.
inline std::vector<std::vector<Triple>> Faces(ZnModel& m) {
  std::vector<std::vector<Triple>> faces;
  // Next(0) gives the first id and a return of 0 ends the walk. Shapes that are not triangles make
  // GetTriangleVertices fail and are skipped.
  for (int id = m.Shapes().Next(0); id; id = m.Shapes().Next(id)) {
    int32_t a, b, c;
    if (!m.GetTriangleVertices(id, &a, &b, &c)) continue;
    faces.push_back({At(m, a), At(m, b), At(m, c)});
  }
  return faces;
}

// Every face's edges are used once in each direction by its neighbours: a
// closed, consistently oriented surface.
inline int CountDisagreeingEdges(ZnModel& m) {
  // For each edge, the directions reported by every shape on it are added up. Faces +1 and -1 sum
  // to 0 and pass. Two faces both at +1 sum to 2 and fail. An edge with one face fails because the
  // face count is 1.
  int bad = 0;
  for (int e = m.Edges().Next(0); e; e = m.Edges().Next(e)) {
    const ZnEdge* edge = m.GetModelEdge(e);
    int sum = 0, faces = 0;
    for (int s = edge->shapes.Next(0); s; s = edge->shapes.Next(s)) {
      int32_t id = edge->shapes.Get(s)->GetId();
      sum += m.GetModelShape(id)->GetEdgeDirection(m, e, 0);
      ++faces;
    }
    if (faces != 2 || sum != 0) ++bad;
  }
  return bad;
}

}  // namespace model_test
