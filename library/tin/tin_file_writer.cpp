// The one writer of the native forms: text, full binary (triangles by
// edges) and compact binary (triangles by points, only hard edges).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fileutil/buffered_file.h"
#include "tin/history_step.h"
#include "tin/tin_file_format.h"
#include "tin/zn_tin.h"
#include "unirecord/record_forms.h"

using namespace tinfile;

namespace {

// Writes the tag, the length byte and the payload with one Write call, so the payload length must
// lie between 0 and 255, which is what the 2 + 255 buffer holds.
void PutRecord(BufferedFile& out, uint8_t tag, const uint8_t* payload, int length) {
  uint8_t record[2 + 255];
  record[0] = tag;
  record[1] = uint8_t(length);
  if (length > 0) std::memcpy(record + 2, payload, std::size_t(length));
  out.Write(record, 1, std::size_t(2 + length));
}

// The colour byte, and the full-colour record when the byte cannot hold it.
void PutTriangle(BufferedFile& out, uint8_t tag, const int32_t numbers[3], int16_t colour) {
  uint8_t payload[kTriangleSize];
  for (int i = 0; i < 3; ++i) PutInt32(payload + 4 * i, numbers[i]);
  // The colour is taken as unsigned 16 bits, so negative colours count as full too. For example,
  // 300 stores kColourFollows in the byte and then the extra bytes 44 and 1, and -1 is handled as
  // 65535.
  bool full = uint16_t(colour) >= 256;
  payload[12] = full ? kColourFollows : uint8_t(colour);
  PutRecord(out, tag, payload, kTriangleSize);
  if (full) {
    uint8_t extra[2] = {uint8_t(uint16_t(colour)), uint8_t(uint16_t(colour) >> 8)};
    PutRecord(out, kFullColour, extra, kFullColourSize);
  }
}

// Each history step is serialised into its own blob and cut into records. A step that fails to
// serialise is left out, and the steps after it are still written.
void PutHistory(BufferedFile& out, const HistoryRecorder& recorder) {
  for (std::size_t i = 0; i < recorder.CountSteps(); ++i) {
    ZnMemBlob blob;
    if (!WriteRecord(blob, &recorder.GetStep(i)->GetRecord(), 0)) continue;
    const auto* bytes = reinterpret_cast<const uint8_t*>(blob.PeekData());
    uint32_t left = blob.GetLength(), at = 0;
    // Whole chunks while a full one remains, then the rest (possibly none)
    // closes the record.
    for (; left >= uint32_t(kHistoryChunk); left -= kHistoryChunk, at += kHistoryChunk)
      PutRecord(out, kHistoryMore, bytes + at, kHistoryChunk);
    // For example, a 600-byte blob gives two kHistoryMore records of 255 bytes and then a
    // kHistoryLast record of 90 bytes. A 510-byte blob ends with a zero-length kHistoryLast, so
    // every step closes with one.
    PutRecord(out, kHistoryLast, bytes + at, int(left));
  }
}

void PutProperties(BufferedFile& out, const ZnUniRecord& properties) {
  for (const ZnUniValueBase* v = properties.GetFirstValue(); v; v = v->GetNext()) {
    std::string text = v->GetName() ? v->GetName() : "";
    text += '=';
    text += v->GetValue() ? v->GetValue() : "";
    // The length byte counts the terminating zero; a longer pair cannot be
    // stored whole, and a cut one would read back as a different value.
    if (text.size() + 1 > 255) continue;
    PutRecord(out, kProperty, reinterpret_cast<const uint8_t*>(text.c_str()), int(text.size() + 1));
  }
}

}  // namespace

// Form 0 writes text to `text`, and any other form writes binary to `binary`. Form 2 is the
// compact one. `markedOnly` keeps only objects whose mark is 1. `stored` is set on the recursive
// call for a stored surface: it switches to the stored tags and writes no header and no settings.
int ZnTIN::WriteTIN(std::FILE* text, BufferedFile* binary, int form, int markedOnly, int stored) {
  bool textForm = form == 0;
  if (textForm ? !text : !binary) return 1;
  uint8_t pointTag = kPoint, edgeTag = kEdge, byEdgesTag = kTriangleByEdges,
          byPointsTag = kTriangleByPoints;
  if (stored) {
    pointTag = kStoredPoint;
    edgeTag = kStoredEdge;
    byEdgesTag = kStoredTriangleByEdges;
    byPointsTag = kStoredTriangleByPoints;
  } else if (textForm) {
    std::fprintf(text, kHeaderFormat, kRevision);
  } else {
    uint8_t header[kHeaderSize] = {};
    std::snprintf(reinterpret_cast<char*>(header), sizeof header, kHeaderFormat, kRevision);
    PutRecord(*binary, kHeader, header, kHeaderSize);
    uint8_t settings[kSettingsSize];
    PutDouble(settings, tolerance_);
    settings[8] = keepStructure ? 1 : 0;
    PutRecord(*binary, kSettings, settings, kSettingsSize);
    // Only the top-level binary surface switches to the 3D point tag and the 3D by-points triangle
    // tag. The stored tags chosen above stay as they are.
    if (true3D_) {
      pointTag = kPoint3D;
      byPointsTag = kTriangleByPoints3D;
    }
  }

  // File numbers run from 1 over what is written; 0 is "not written".
  std::vector<int32_t> pointNumber(std::size_t(points_.GetCount()) + 1, 0);
  int32_t next = 0;
  for (int id = points_.Next(0); id; id = points_.Next(id)) {
    const ZnPoint* p = points_.Get(id);
    if (!p || (markedOnly && p->outputMark != 1)) continue;
    pointNumber[std::size_t(id)] = ++next;
    if (textForm) {
      std::fprintf(text, "PNT,%ld,%.8f,%.8f,%.8f\n", long(next), p->x, p->y, p->z);
    } else {
      uint8_t payload[kPointSize];
      PutInt32(payload, next);
      PutDouble(payload + 4, p->x);
      PutDouble(payload + 12, p->y);
      PutDouble(payload + 20, p->z);
      PutRecord(*binary, pointTag, payload, kPointSize);
    }
  }

  std::vector<int32_t> edgeNumber(std::size_t(edges_.GetCount()) + 1, 0);
  next = 0;
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    const ZnUniEdge* e = GetUniEdge(id);
    if (!e || (markedOnly && e->mark != 1)) continue;
    // The compact form keeps only hard edges. Its triangles name points rather than edges, so they
    // do not depend on which edges were written.
    if (form == 2 && !e->IsHard()) continue;
    // Each edge is written from its lower end to its higher end, whatever order `first` and
    // `second` are in.
    int32_t lower = e->Lower(), higher = e->Higher();
    auto numberOf = [&](int32_t point) {
      return point > 0 && point < int32_t(pointNumber.size()) ? pointNumber[std::size_t(point)] : 0;
    };
    int32_t a = numberOf(lower), b = numberOf(higher);
    // An edge whose end is not written would come back without it.
    if (!a || !b) continue;
    edgeNumber[std::size_t(id)] = ++next;
    if (textForm) {
      std::fprintf(text, "EDG,%ld,%ld,%ld,%.8f\n", long(next), long(a), long(b), 0.0);
    } else {
      uint8_t payload[kEdgeSize] = {};
      PutInt32(payload, next);
      PutInt32(payload + 4, a);
      PutInt32(payload + 8, b);
      PutDouble(payload + 12, 0.0);
      payload[20] = e->IsHard() ? 1 : 0;
      payload[21] = e->mark;
      PutRecord(*binary, edgeTag, payload, kEdgeSize);
    }
  }

  for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
    ZnTri* t = GetTriangle(id);
    if (!t || (markedOnly && t->outputMark != 1)) continue;
    int32_t numbers[3];
    bool complete = true;
    // In the compact form a triangle lists the file numbers of its corners. In the other forms it
    // lists signed edge numbers, and each sign is copied from the triangle's own edge reference,
    // so the edge's direction relative to the triangle is kept.
    if (form == 2) {
      int32_t v[3];
      if (!GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
      for (int i = 0; i < 3; ++i) {
        numbers[i] = v[i] > 0 && v[i] < int32_t(pointNumber.size()) ? pointNumber[std::size_t(v[i])] : 0;
        complete = complete && numbers[i];
      }
    } else {
      for (int i = 0; i < 3; ++i) {
        int32_t ref = t->edges[i], absolute = std::abs(ref);
        int32_t n = absolute < int32_t(edgeNumber.size()) ? edgeNumber[std::size_t(absolute)] : 0;
        numbers[i] = ref < 0 ? -n : n;
        complete = complete && n;
      }
    }
    // A triangle over an edge or point that is not written cannot be read
    // back.
    if (!complete) continue;
    if (textForm)
      std::fprintf(text, "TRI,%ld,%ld,%ld,%d\n", long(numbers[0]), long(numbers[1]), long(numbers[2]),
                   int(t->colour));
    else
      PutTriangle(*binary, form == 2 ? byPointsTag : byEdgesTag, numbers, t->colour);
  }

  // The text form ends here. History, properties and stored surfaces are written only in the
  // binary forms.
  if (textForm) return 1;
  if (history_) PutHistory(*binary, *history_);
  if (stored) PutProperties(*binary, properties_);
  // Each stored surface is written whole between a kStoredStart marker and a kStoredEnd marker.
  // Both markers declare kStoredMarkerLength but carry no payload bytes. The recursive call writes
  // every object of the stored surface, with `markedOnly` off, and passes `stored` so the nested
  // surface uses the stored tags.
  for (int slot = storedSurfaces_.Next(0); slot; slot = storedSurfaces_.Next(slot)) {
    auto* surface = static_cast<ZnTIN*>(storedSurfaces_.Get(slot));
    uint8_t marker[2] = {kStoredStart, kStoredMarkerLength};
    binary->Write(marker, 1, 2);
    binary->Flush();
    surface->WriteTIN(text, binary, form, 0, 1);
    marker[0] = kStoredEnd;
    binary->Write(marker, 1, 2);
  }
  return 1;
}
