// Surfaces from ASCII DXF files: the 3DFACE entities become points and
// edges (optionally triangles); LAYER entries are remembered.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/import_line_reader.h"
#include "tin/zn_tin.h"

namespace {

// The kind of value a group code carries, which decides how Typed converts its value line.
enum class GroupType { Text, Double, Int16, Int32 };

// Classifies a group code by range; codes in no listed range, such as 90 or 1071, fall to Int32.
// Example: 8 is Text, 20 Double, 62 Int16.
GroupType TypeOfCode(long code) {
  auto in = [code](long a, long b) { return code >= a && code <= b; };
  if (in(0, 9) || code == 100 || code == 102 || code == 105 || in(300, 368) || in(390, 399) ||
      in(410, 419) || in(999, 1009))
    return GroupType::Text;
  if (in(10, 59) || in(110, 148) || in(210, 239) || in(1010, 1059)) return GroupType::Double;
  if (in(60, 79) || in(170, 178) || in(270, 299) || in(370, 389) || in(400, 409) ||
      in(1060, 1070))
    return GroupType::Int16;
  return GroupType::Int32;
}

struct Group {
  long code;
  GroupType type;
  std::string text;
  double number = 0;
  long integer = 0;
};

// Integers of the file kept to their type's range, as a typed store would.
long Narrow(long value, GroupType type) {
  // Example: 70000 read for an Int16 code keeps its low 16 bits and becomes 4464; a value past 32
  // bits wraps the same way.
  if (type == GroupType::Int16) return long(int16_t(uint16_t(value)));
  return long(int32_t(uint32_t(value)));
}

// A number that fails to parse is not reported: strtod and strtol give 0 for text without leading
// digits.
Group Typed(long code, const std::string& value) {
  Group g{code, TypeOfCode(code), {}, 0, 0};
  switch (g.type) {
    case GroupType::Text: g.text = value; break;
    case GroupType::Double: g.number = std::strtod(value.c_str(), nullptr); break;
    default: g.integer = Narrow(std::strtol(value.c_str(), nullptr, 10), g.type); break;
  }
  return g;
}

// Linear search for the first group with the code, or null; a repeated code in one entity is read
// from its first occurrence.
const Group* Find(const std::vector<Group>& groups, long code) {
  for (const Group& g : groups)
    if (g.code == code) return &g;
  return nullptr;
}

// Leading spaces go, and trailing spaces, carriage returns and newlines; tabs are kept. Example:
// two spaces, 10, a space and CR LF give 10.
std::string Stripped(const std::string& line) {
  std::size_t a = 0, b = line.size();
  while (a < b && line[a] == ' ') ++a;
  while (b > a && (line[b - 1] == ' ' || line[b - 1] == '\r' || line[b - 1] == '\n')) --b;
  return line.substr(a, b - a);
}

// A group code line: an integer and nothing else.
bool ParseCode(const std::string& text, long* code) {
  // An empty line, a value strtol reports out of range and any trailing character are all
  // rejected; 8 parses, 8a does not.
  if (text.empty()) return false;
  // Cleared first so an ERANGE left by an earlier call is not taken for this one.
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  *code = value;
  return true;
}

std::string At(const char* path, int64_t line, const std::string& what) {
  return std::string(path) + ": line " + std::to_string(line) + ": " + what;
}

}  // namespace

// Returns 0 only when the file cannot be opened. A bad code line stops reading, a bad face is
// skipped; both set importError_ and loadError, yet the call returns 1 with whatever was added.
int ZnTIN::ImportDxfFaces(const char* path, int triangulate) {
  importError_.clear();
  importedLayers_.clear();
  std::FILE* file = path ? platform::OpenFile(path, "rb") : nullptr;
  if (!file) {
    ZnConsolePrint("\n%s '%s'.", Translate("Error: unable to open file"), path ? path : "");
    importError_ = std::string(path ? path : "") + ": cannot be opened";
    return 0;
  }
  // Set on the surface and read back; the value read is the one the fourth vertex is compared
  // with.
  SetTolerance(1e-4);
  const double tolerance = GetTolerance();
  // Counts taken before reading let the messages report only what this import added.
  long pointsBefore = CountPoints(), edgesBefore = CountEdges(), trianglesBefore = CountTriangles();

  ImportLineReader lines(file);
  std::string codeLine, valueLine;
  std::vector<Group> groups;
  // Line of the code-0 group that began the entity being collected, so entity faults point at its
  // start.
  int64_t entityLine = 0;
  auto fault = [&](int64_t line, const std::string& what) {
    // The first fault is the one worth telling; later ones often follow it.
    if (importError_.empty()) importError_ = At(path, line, what);
    loadError = 1;
  };

  // Handles the entity held in groups, named by its code-0 text; other names are dropped. It runs
  // at each code-0 group, so the file's last entity is handled only when a closing group with code
  // 0, such as EOF, follows it.
  auto endEntity = [&] {
    const Group* own = Find(groups, 0);
    const std::string name = own ? own->text : std::string();
    if (name == "LAYER") {
      const Group* layerName = Find(groups, 2);
      const Group* colour = Find(groups, 62);
      // A missing code 2 gives an empty name, a missing code 62 colour 0.
      importedLayers_.push_back({layerName ? layerName->text : std::string(),
                                 colour ? int(colour->integer) : 0});
    } else if (name == "3DFACE") {
      double v[4][3];
      bool complete = true;
      // Codes 10 + k + 10c: x of vertices 0 to 2 at 10, 11, 12, y at 20, 21, 22, z at 30, 31, 32.
      for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) {
          const Group* g = Find(groups, 10 + k + 10 * c);
          if (!g) complete = false;
          else v[k][c] = g->number;
        }
      if (!complete) {
        fault(entityLine, "3DFACE without all coordinates of its first three vertices");
      } else {
        for (int c = 0; c < 3; ++c) {
          // Each missing coordinate of the fourth vertex (13, 23, 33) is taken from the first, so
          // a face without it becomes a triangle.
          const Group* g = Find(groups, 13 + 10 * c);
          v[3][c] = g ? g->number : v[0][c];
        }
        bool finite = true;
        for (auto& vertex : v)
          for (double value : vertex) finite = finite && std::isfinite(value);
        // NaN or infinity rejects the whole face before any point is added.
        if (!finite) {
          fault(entityLine, "3DFACE with a coordinate that is not a finite number");
        } else {
          int32_t p[4];
          for (int k = 0; k < 3; ++k) p[k] = AddPoint(v[k][0], v[k][1], v[k][2], 1.0);
          double dx = std::fabs(v[3][0] - v[0][0]), dy = std::fabs(v[3][1] - v[0][1]);
          // A triangle when the fourth vertex lies within tolerance of the first in plan; heights
          // are not compared.
          if (dx <= tolerance && dy <= tolerance && std::hypot(dx, dy) <= tolerance) {
            AddEdge(p[0], p[1]);
            AddEdge(p[1], p[2]);
            AddEdge(p[2], p[0]);
          } else {
            p[3] = AddPoint(v[3][0], v[3][1], v[3][2], 1.0);
            for (int k = 0; k < 4; ++k) AddEdge(p[k], p[(k + 1) % 4]);
            // The diagonal whose end heights differ more is added. Example: z 10, 11, 14, 12 give
            // 4 against 1, so p[0] to p[2].
            if (std::fabs(v[0][2] - v[2][2]) > std::fabs(v[1][2] - v[3][2])) AddEdge(p[0], p[2]);
            else AddEdge(p[1], p[3]);
          }
        }
      }
    }
    groups.clear();
  };

  // DXF text lines are at most 2049 characters; longer ones are cut, never
  // buffered whole.
  constexpr std::size_t kLineLimit = 4096;
  while (lines.Next(&codeLine, kLineLimit)) {
    int64_t codeAt = lines.Number();
    long code = 0;
    // Reading stops, since later lines could no longer be paired as code and value.
    if (!ParseCode(Stripped(codeLine), &code)) {
      fault(codeAt, "group code \"" + Stripped(codeLine).substr(0, 40) + "\" is not an integer");
      break;
    }
    if (!lines.Next(&valueLine, kLineLimit)) {
      fault(codeAt, "group code without a value (file ends)");
      break;
    }
    // The finished entity is handled before entityLine moves on and before this group is stored,
    // as it starts the next entity.
    if (code == 0) {
      endEntity();
      entityLine = codeAt;
    }
    groups.push_back(Typed(code, Stripped(valueLine)));
  }
  std::fclose(file);

  char text[160];
  long addedPoints = CountPoints() - pointsBefore, addedEdges = CountEdges() - edgesBefore;
  // Worded by whether the surface held points before; snprintf cuts anything past 159 characters.
  std::snprintf(text, sizeof text,
                Translate(pointsBefore ? "Added %ld points and %ld edges\n"
                                       : "Loaded %ld points and %ld edges\n"),
                addedPoints, addedEdges);
  Progress("%s", text);
  if (triangulate) {
    CreateTriangles(0);
    std::snprintf(text, sizeof text,
                  Translate(trianglesBefore ? "Added %ld triangles\n" : "Created %ld triangles\n"),
                  long(CountTriangles() - trianglesBefore));
    Progress("%s", text);
  }
  return 1;
}
