// What the end-to-end tests of zntin share: running the built program in a
// fresh folder, and reading back the meshes it writes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

inline const std::string kZntin = std::string(ZN_BINARY_DIR) + "/bin/zntin";

struct Mesh {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<int, 3>> faces;  // 0-based
};

// A strict reader of the OBJ zntin writes: only "v x y z" and "f a b c"
// lines, vertices before faces, indexes in range. Failures are test
// failures.
inline Mesh ReadObj(const std::string& text) {
  Mesh mesh;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "v") {
      EXPECT_TRUE(mesh.faces.empty()) << "vertex after a face: " << line;
      std::array<double, 3> v{};
      std::string x, y, z, extra;
      fields >> x >> y >> z;
      EXPECT_FALSE(fields >> extra) << line;
      v = {std::stod(x), std::stod(y), std::stod(z)};
      mesh.vertices.push_back(v);
    } else if (kind == "f") {
      std::array<int, 3> f{};
      std::string extra;
      fields >> f[0] >> f[1] >> f[2];
      EXPECT_FALSE(fields.fail()) << line;
      EXPECT_FALSE(fields >> extra) << line;
      for (int& i : f) {
        EXPECT_GE(i, 1) << line;
        EXPECT_LE(i, int(mesh.vertices.size())) << line;
        --i;
      }
      mesh.faces.push_back(f);
    } else {
      ADD_FAILURE() << "unexpected OBJ line: " << line;
    }
  }
  return mesh;
}

// Binary STL: the corners as 32-bit floats, the normals apart.
struct StlMesh {
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<std::array<float, 3>, 3>> triangles;
};

inline StlMesh ReadBinaryStl(const std::string& bytes) {
  StlMesh mesh;
  if (bytes.size() < 84) {
    ADD_FAILURE() << "STL shorter than its header";
    return mesh;
  }
  uint32_t count;
  std::memcpy(&count, bytes.data() + 80, 4);
  EXPECT_EQ(bytes.size(), 84 + 50ull * count);
  for (uint32_t i = 0; i < count && 84 + 50ull * (i + 1) <= bytes.size(); ++i) {
    float values[12];
    std::memcpy(values, bytes.data() + 84 + 50 * i, 48);
    mesh.normals.push_back({values[0], values[1], values[2]});
    mesh.triangles.push_back({{{values[3], values[4], values[5]},
                               {values[6], values[7], values[8]},
                               {values[9], values[10], values[11]}}});
  }
  return mesh;
}

// Twice the signed plan area of a face: positive when counter-clockwise
// seen from above.
inline double PlanTurn(const std::array<double, 3>& a, const std::array<double, 3>& b,
                       const std::array<double, 3>& c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
}

class ZntinTest : public ::testing::Test {
 protected:
  ProgramRun Run(const std::vector<std::string>& arguments) { return RunProgram(kZntin, arguments, folder_.path()); }
  std::string Write(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes); }
  std::string Read(const std::string& name) { return ReadWholeFile(folder_ / name); }
  std::string Path(const std::string& name) { return folder_ / name; }
  std::vector<std::string> Entries() { return FolderEntries(folder_.path()); }

  TempFolder folder_{"zntin-test"};
};

// Five points: a square with a raised centre.
inline const char kSquarePoints[] = "0 0 1\n10 0 2\n10 10 3\n0 10 4\n5 5 5.5\n";
