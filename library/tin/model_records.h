// The records of the model file: a one-byte tag, a one-byte payload length
// and the payload; integers and doubles little-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

inline constexpr uint8_t kModelTagHeader = 0;
inline constexpr uint8_t kModelTagPoint = 1;
inline constexpr uint8_t kModelTagEdge = 2;
inline constexpr uint8_t kModelTagShape = 5;
inline constexpr uint8_t kModelTagShapeEdge = 6;
inline constexpr uint8_t kModelTagExtendedColour = 17;
inline constexpr uint8_t kModelTagTriangle = 23;

inline constexpr std::size_t kModelHeaderSize = 255;

// A payload being built.
struct ModelRecordPayload {
  std::vector<uint8_t> bytes;
  void Clear() { bytes.clear(); }
  ModelRecordPayload& Byte(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  ModelRecordPayload& UInt16(uint16_t v) { return Byte(uint8_t(v)).Byte(uint8_t(v >> 8)); }
  ModelRecordPayload& Int32(int32_t v) {
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) Byte(uint8_t(u >> (8 * i)));
    return *this;
  }
  ModelRecordPayload& Double(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) Byte(uint8_t(u >> (8 * i)));
    return *this;
  }
};

// Little-endian reads from a payload.
inline int32_t ModelInt32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
inline uint16_t ModelUInt16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline double ModelDouble(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// The header record's payload: the header text, its zero and zero fill.
std::vector<uint8_t> ModelHeaderPayload();
