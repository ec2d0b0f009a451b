// The native surface files: the record tags of the binary form, its
// little-endian fields, and the texts the text form and the fault file
// begin with. Shared by the readers, the writer and the tests.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tinfile {

// The text form's header line and the binary header's text.
inline constexpr const char* kHeaderFormat = "#Morwick DTM %s\n";
inline constexpr const char* kRevision = "$Revision: 21435 $";
// What marks a native file, text or binary.
inline constexpr const char* kNativeMark = "#Morwick DTM";
inline constexpr const char* kFaultHeader = "#Tervox DTM 12.00 User defined fault file.\n";

// Elevation of a point that has none; such points are never saved.
inline constexpr double kNoElevation = -98765432.1;

enum Tag : uint8_t {
  kHeader = 0,
  kPoint = 1,
  kPlainEdge = 2,
  kTriangleByEdges = 3,
  kTriangleByPoints = 4,
  kStoredStart = 7,
  kStoredEnd = 8,
  kStoredPoint = 9,
  kStoredPlainEdge = 10,
  kStoredTriangleByEdges = 11,
  kStoredTriangleByPoints = 12,
  kProperty = 13,
  kEdgeAttributes = 14,
  kEdge = 15,
  kStoredEdge = 16,
  kFullColour = 17,
  kHistoryMore = 18,
  kHistoryLast = 19,
  kSettings = 20,
  kPoint3D = 21,
  kTriangleByPoints3D = 22,
};

// Payload sizes of the fixed records.
inline constexpr int kHeaderSize = 255;
inline constexpr int kSettingsSize = 9;
inline constexpr int kPointSize = 28;
inline constexpr int kEdgeSize = 26;
inline constexpr int kPlainEdgeSize = 20;
inline constexpr int kTriangleSize = 13;
inline constexpr int kFullColourSize = 2;
inline constexpr int kHistoryChunk = 255;
// Tags 7 and 8 declare this length but carry no payload.
inline constexpr int kStoredMarkerLength = 13;
// The colour byte of a triangle whose colour needs a full-colour record.
inline constexpr uint8_t kColourFollows = 7;

inline void PutInt32(uint8_t* p, int32_t v) {
  uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(u >> (8 * i));
}
inline void PutDouble(uint8_t* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(u >> (8 * i));
}
inline int32_t GetInt32(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
inline double GetDouble(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
  }
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// 1-based file numbers to ids; 0 (missing) for numbers outside the table.
template <class Table>
int32_t Lookup(const Table& table, int64_t number) {
  return number > 0 && uint64_t(number) <= table.size() ? table[std::size_t(number - 1)] : 0;
}
// A signed file edge number to a signed id (a number <= 0 runs against the
// edge).
template <class Table>
int32_t LookupSigned(const Table& table, int64_t number) {
  if (number > 0) return Lookup(table, number);
  // Checked before negating: the most negative number has no positive.
  if (number < -int64_t(table.size())) return 0;
  return -Lookup(table, -number);
}

}  // namespace tinfile
