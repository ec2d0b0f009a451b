// A triangulated irregular network: points (in a kd-tree point index),
// edges with at most one triangle on each side, and triangles given by three
// signed edge references, all in element pools. Ids are 1-based list
// positions with holes; 0 means none.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "containers/zn_list.h"
#include "containers/zn_list_long.h"
#include "containers/zn_set_long_ex.h"
#include "qs_string/qs_string.h"
#include "tin/geometry_constants.h"
#include "tin/history_recorder.h"
#include "tin/history_step.h"
#include "tin/zn_basic_model.h"
#include "tin/zn_tri.h"
#include "tin/zn_uni_edge.h"
#include "unirecord/uni_record.h"

class BufferedFile;
class TinBlockReader;
class ZnShape;
class ZnUniTable;
struct ZnPlanBox;

// Figures of a surface's triangles (category 1, positive plan area).
struct ZnSurfaceStatistics {
  double meanElevation = 0;
  double slope = 0;  // plan-area-weighted mean gradient (rise over run)
  double planArea = 0;
  double surfaceArea = 0;
  double diagonal = 0;  // of the extent of the counted triangles' vertices
};

// A closed list of 3D points; outer loops count positively in areas, holes
// negatively.
struct ZnLoop {
  std::vector<ZnPoint3> points;
  bool outer = true;
};

class ZnTIN : public ZnBasicModel {
 public:
  using ProgressSink = void (*)(const char* text);

  explicit ZnTIN(int true3D = 0);
  ~ZnTIN() override;

  std::size_t GetSize() const override { return sizeof(*this); }
  std::size_t GetMemoryUsed() const override;
  const char* GetClassName() const override { return "ZnTIN"; }
  // Discards the contents: the pools are frozen and released whole.
  void DestroyInPlace() override;

  // ---- points ----
  int32_t FindClosestPoint(double x, double y, double z, double radius) override;
  int32_t FindClosestPoint(const ZnPoint& point, double radius) override;
  int32_t FindPoint(double x, double y, double z) override;
  int32_t FindPoint(const ZnPoint& point) override;
  // The id of the point within tolerance * factor (its z replaced when it
  // is about 0 and the new z is not), or a new point's id; 0 when a
  // coordinate is not a number or storage ran out.
  int32_t AddPoint(double x, double y, double z, double factor = 1.0) override;
  void RemovePoint(int32_t id);
  void MovePoint(int32_t id, const ZnPoint3& location);
  void SetPointZ(int32_t id, double z);

  // ---- edges ----
  // -1 when a = b; the existing edge; 0 when a point is missing or storage
  // ran out. The value is ignored by surface edges.
  int32_t AddEdge(int32_t a, int32_t b, double value = 0) override;
  int32_t FindEdge(int32_t a, int32_t b) const;
  void RemoveEdge(int32_t id);
  // True when the edge can be flipped (and was, when `apply`).
  bool FlipEdge(int32_t id, int apply);
  void SetEdgeHard(int32_t id);
  void ClearEdgeHard(int32_t id);
  void SetEdgeHeld(int32_t id);
  void ClearEdgeHeld(int32_t id);

  // ---- triangles ----
  // The triangle of three signed edge references, chained head to tail and
  // (with `orient`) turned counter-clockwise; the existing triangle when it
  // is already there; 0 when a side is taken or an edge is missing.
  int32_t AddTriangle(int32_t e1, int32_t e2, int32_t e3, int32_t hint = 0, int orient = 0);
  // Fills the triangle's cached edges and vertices; false (with the
  // corruption message) when its edges do not close.
  bool ResolveTriangle(ZnTri* tri);
  int GetTriangleVertices(int32_t id, int32_t* a, int32_t* b, int32_t* c);
  void RemoveShape(int32_t id, bool alsoEdges);
  bool EnterTriangleExtent(int32_t id) override;

  ZnUniEdge* GetUniEdge(int32_t id) const { return static_cast<ZnUniEdge*>(edges_.Get(id)); }
  ZnTri* GetTriangle(int32_t id) const { return static_cast<ZnTri*>(shapes_.Get(id)); }
  int CountTriangles() const { return CountShapes(); }

  // ---- triangulation (triangulation.cpp, point_location.cpp,
  // legalisation.cpp) ----
  // 1 done, 0 refused or failed. `mode` 1 forces the hard edges in.
  int triangulate(int mode, int keepFrame, int allHard, int noSwap, int useElevation);
  int InsertPoint(int32_t id, int noSwap, int reinsertConnected, int swapRatio);
  int InsertRemainingPoints(int noSwap);
  int LegalizeEdge(int32_t edge, int swapRatio, int depth);
  // True when edge AB of the quadrilateral A, C, B, D must be swapped.
  bool InCircle(const ZnPoint3& a, const ZnPoint3& c, const ZnPoint3& b, const ZnPoint3& d) const;
  int32_t FindTriangle(const ZnPoint3& q, int edgeAllowed);
  int32_t LocatePoint(ZnPoint* point, int edgeAllowed);
  bool PointInTriangle(int32_t tri, const ZnPoint3& q, int edgeAllowed, int boundary);
  int32_t WalkToward(int32_t vertex, const ZnPoint3& q, int edgeAllowed);
  void BuildOverview(int step, int insert, int insertedOnly, int noSwap);
  ZnTIN* GetOverview() const { return overview_.get(); }
  double AverageSpacing();
  void SurfaceStatistics(ZnSurfaceStatistics* out, const ZnPlanBox* clip = nullptr);
  // Without loops, traces them from the surface's outline.
  void ComputeOutline(const std::vector<ZnLoop>* loops = nullptr);
  // Removes point `from` after moving its edges to `into`.
  void MergePoints(int32_t from, int32_t into);
  // Makes the triangulated area convex again after the frame is removed.
  int CloseConvexHull();
  // Forces the sides of the data's convex hull in while the frame stands.
  int ForceConvexHull(int noSwap);

  // ---- breaklines, polygons, faces (breakline.cpp, face_tracing.cpp) ----
  int InsertBreakline(int32_t edge, int noSwap, int useElevation, int clearCrossed, int swapRatio);
  void TriangulatePolygon(const std::vector<int32_t>& chain);
  bool SplitChain(const std::vector<int32_t>& chain, std::vector<int32_t>* first,
                  std::vector<int32_t>* second);
  double LineDistance(int32_t p, int32_t a, int32_t b, ZnPoint3* foot = nullptr) const;
  void CreateTriangles(int fill);
  // The caller owns the shape.
  ZnShape* TraceFace(int32_t edge, int side, int mode, int report, int marked);
  void FillLoops(const std::vector<ZnLoop>& faces, const std::vector<ZnLoop>* keepEmpty);
  std::vector<ZnLoop> ComputeOutlineLoops(int holes, int useCache, int silent);

  // ---- validation and repair (tin_checks.cpp, tin_repair.cpp, tin_compact.cpp, crossing_edges.cpp) ----
  // Repair counters, reset at the start of each repair run.
  int32_t tinyAreaTriangles = 0;
  int32_t tinyHeightTriangles = 0;
  int32_t shortOrThinTriangles = 0;
  int32_t fanProblems = 0;

  // Whole-surface validation without changing the surface. Appends one
  // short text per defect found and returns true when there is none. The
  // texts (ids are current ids):
  //   "triangle N: its edges do not close"        edges do not form a triangle
  //   "triangle N: edge E does not record it"     a side reference without the
  //                                               matching slot on the edge
  //   "edge E: end point P is missing"            an edge ends at no point
  //   "edge E: side triangle T is missing"        a slot names no triangle
  //   "edge E: side triangle T does not use it"   a slot names a triangle
  //                                               that has not this edge
  //   "point P: edge E does not end here"         a stale connect entry
  //   "triangle N: tiny height"                   a flat triangle whose apex
  //                                               lies on its longest side
  //                                               within the tolerance
  //   "triangle N: short side"                    a side is shorter than
  //                                               5 x tolerance
  //   "point P: broken fan"                       triangles round the point
  //                                               missing, overlapping or
  //                                               not recorded on both edges
  //   "edge E: no triangle on either side"        a loose edge (reported only
  //   "point P: isolated"                         when the surface has
  //                                               triangles), a point with
  //                                               fewer than two edges
  //   "structure: triangle area S differs from area inside the outline O"
  //                                               the structure checks fail
  //                                               (a load would rebuild it)
  bool ValidateSurface(std::vector<std::string>* defects);
  // Both structure checks a load applies: CheckGridAndArea and the relative
  // CheckAreaBalance. False means the surface should be rebuilt.
  bool PassesStructureChecks();
  // True when the surface passes: a point off the tolerance grid passes at
  // once, else the absolute area balance decides.
  bool CheckGridAndArea();
  // True when the summed triangle area matches the area inside the outline
  // within 1e-6 (absolute) or 1e-6 of it (relative).
  bool CheckAreaBalance(int absolute);
  // True when the point's fan of triangles has a problem; inconsistent
  // triangles go to `collected`. `repair` creates missing triangles and
  // resolves overlapping edges; `allEdges` also orders edges without
  // triangles.
  bool CheckPointFan(int32_t point, std::vector<int32_t>* collected, int repair, int allEdges);
  // True when the triangle is tiny, short or thin (threshold tolerance x
  // factor); unless `checkOnly` it is repaired and the triangles round the
  // surviving point go to `again`. `force` treats it as a problem.
  bool CheckTinyTriangle(int32_t tri, std::vector<int32_t>* again, int checkOnly, int force,
                         double factor);
  // Checks and repairs every point fan and every small triangle; returns
  // the number of problem triangles still counted (0 when the merge switch
  // is off).
  int CheckRepairTinyHeightTriangles(double factor);
  // Moves point `from` onto its neighbour `into` (joined by an edge),
  // keeping the triangles round it; false when the edge is missing or a
  // triangle would fold or the fans would not stay simple.
  bool CollapseEdge(int32_t from, int32_t into);
  // Removes the sliver triangle by splitting its longest side at the vertex
  // opposite it; false when that is not possible.
  bool SplitLongestSide(int32_t tri);

  // Triangulates again from the source's points and hard edges (this
  // surface when null), keeping the source's outline and edge marks.
  void Rebuild(ZnTIN* source = nullptr);
  // A copy of the selected triangles with their vertices and edges (all;
  // only category 1; only colour `colour`; or only the ids in `selection`).
  // Into `target` when given, else a new surface the caller owns.
  ZnTIN* CopySurface(int categoryOneOnly = 0, int oneColour = 0, int colour = 0,
                     const std::vector<int32_t>* selection = nullptr, ZnTIN* target = nullptr);
  // Copies the marks of the source's edges onto edges joining the same
  // locations here; returns how many.
  int CopyEdgeProperties(ZnTIN* source, int copyPoints, int copyEdges);
  void RemoveDisconnectedEdges();
  void RemoveIsolatedPoints();
  void RemoveShapesByCategory(int categoryOne, int categoryZero, int alsoEdges);

  // Closes the holes in the id ranges of points, edges and triangles,
  // keeping every reference consistent. Always true.
  bool Compact();
  // Give the object the free id `to`; false when `from` is missing or `to`
  // is taken.
  bool MovePointId(int32_t from, int32_t to);
  bool MoveEdgeId(int32_t from, int32_t to);
  bool MoveShapeId(int32_t from, int32_t to);

  // Splits crossing edges so that the edge network is planar: 0 when done,
  // the pending cancel request's value when cancelled.
  int IntersectEdges();
  // 1 when edge `edge` was split at a crossing with another edge.
  int IntersectEdge(int32_t edge, int laterOnly, int32_t firstEdge);
  // Replaces the edge by two through point `point` on it; the id of the
  // piece from the lower-id end, or 0 when the point is not on the edge.
  int32_t SplitEdge(int32_t edge, int32_t point);
  // The library's cancel request, polled between edges by long runs; a
  // positive value asks to stop. Taking it clears it.
  static void RequestCancel(int value);
  static int TakeCancelRequest();

  // ---- native files (tin_*_reader.cpp, tin_file_writer.cpp, tin_save.cpp) ----
  // Loads a native surface file (the text form, a binary form, or a segment
  // list such as a fault file) into this surface, adding to what it holds;
  // a file in none of these forms goes to the foreign importer. False on
  // failure. Afterwards `loadError` is set when a record was dropped or
  // reading stopped early, and FileErrorText() says why and where ("byte N:"
  // in a binary file, "line N:" in a text file); it is "" after a clean load.
  bool LoadTIN(const char* path, int triangulate);
  // Reads binary records from the stream up to its end, a stored surface's
  // end record or a failure. `size` is the file's size (0: no progress). The
  // bytes consumed, or -1 when the load limit was passed: the caller empties
  // the surface, rewinds and reads again with the reduced load radius.
  long ReadBinaryTIN(TinBlockReader& file, long size);
  // Writes the surface: form 0 text to `text`, 1 full binary and 2 compact
  // binary to `binary`; with `markedOnly` only objects whose output mark is
  // 1; `stored` for a stored surface inside a binary file. Returns 1.
  int WriteTIN(std::FILE* text, BufferedFile* binary, int form, int markedOnly, int stored);
  // Saves to `path`: format 1 text, 2 compact binary, 3 full binary, 0 (or a
  // ".flt" path) the fault file. The keep flags select triangles of category
  // 1, of category 0 and around category points; `everything` selects all.
  // 1 saved; 0 not saved: the user was told, and FileErrorText() says why.
  int SaveTIN(const char* path, int keepCategory1, int keepCategory0, int keepCategoryPoints,
              int everything, int format);
  // Writes the fault file (the selected edges as segment pairs) to an open
  // text stream; 1, or 0 when writing failed.
  int WriteFaultFile(std::FILE* file, int keepCategory1, int keepCategory0,
                     int keepCategoryPoints, int everything);
  // Why the last load or save went wrong, with where; "" when it did not.
  const std::string& FileErrorText() const { return fileErrorText_; }
  // Imports a file that is not native: `grid` is set for a ".grd" path (the
  // grid importer's), otherwise the file is offered to the mesh importer.
  // 1 when it imported the file. The library's grid and mesh importers are
  // set from the start; LoadTIN fails on such files while none is set.
  // Returns the previous importer.
  using ForeignImporter = int (*)(ZnTIN& tin, const char* path, bool grid);
  static ForeignImporter SetForeignImporter(ForeignImporter importer);

 private:
  bool ReadTextTIN(std::FILE* file, long size);
  bool ReadSegmentList(std::FILE* file, long size);
  long ReadBinaryRecords(TinBlockReader& file, long size, int depth, long offset);
  // Selects the edges that a save exports; fills `exported` by edge id.
  void SelectSavedEdges(std::vector<uint8_t>& exported, int keepCategory1, int keepCategory0,
                        int keepCategoryPoints, int everything);
  // Triangles from the loaded edges, loose edges removed, repairs, the
  // overview and the outline.
  void FinishLoad(int trianglesBefore);
  // True when the three signed edges' ends make one closed triangle.
  bool EdgesCloseTriangle(int32_t a, int32_t b, int32_t c) const;
  // Text to the progress sink always, to the console unless quiet.
  void FileProgress(const char* text, const char* consoleFormat);
  // Keeps the first reason a load or save went wrong.
  void NoteFileError(const char* format, ...);
  std::string fileErrorText_;

 public:
  // ---- state ----
  int IsTrue3D() const { return true3D_; }
  // Switches the point index to spatial search; never left.
  void SetTrue3D();
  int HasColours() const;
  int HasHistory() const;
  void SetLoadLimit(const ZnPoint3& reference, int32_t maximum);
  // An empty surface (the tolerance stays).
  void Clear();

  double GetTolerance() const { return tolerance_; }
  void SetTolerance(double tolerance) { tolerance_ = tolerance; }
  bool IsQuiet() const { return quiet_ != 0; }
  void SetQuiet(bool on) { quiet_ = on ? 1 : 0; }
  HistoryRecorder* GetHistoryRecorder() const { return history_.get(); }
  // Takes ownership; null detaches (and destroys) the current one.
  void AttachHistoryRecorder(HistoryRecorder* recorder) { history_.reset(recorder); }
  ZnTIN* GetReferenceSurface() const { return referenceSurface_; }
  // A second surface kept in step with point removal. This surface holds a
  // reference to it (released when replaced or destroyed).
  void SetReferenceSurface(ZnTIN* surface) {
    if (surface) surface->AddRef();
    if (referenceSurface_) referenceSurface_->Release();
    referenceSurface_ = surface;
  }
  ProgressSink GetProgressSink() const { return progressSink_; }
  void SetProgressSink(ProgressSink sink) { progressSink_ = sink; }
  void SetIssueLog(ZnUniTable* log);
  ZnUniTable* GetIssueLog() const { return issueLog_; }
  ZnStackLong& RecentTriangles() { return recentTriangles_; }
  ZnSetLongEx& DeferredEdges() { return deferredEdges_; }
  ZnSetLongEx& CachedPoints(int pair) { return classifiedPoints_[pair & 1]; }
  ZnSetLongEx& CachedShapes(int pair) { return classifiedShapes_[pair & 1]; }
  std::vector<ZnLoop>& OutlineCache() { return outline_; }
  bool HasOutline() const { return !outline_.empty(); }
  void DropOutline() { outline_.clear(); }
  const ZnPoint3& GetBoundsMin() const { return boundsMin_; }
  const ZnPoint3& GetBoundsMax() const { return boundsMax_; }
  void SetBounds(const ZnPoint3& min, const ZnPoint3& max) {
    boundsMin_ = min;
    boundsMax_ = max;
  }
  qsString& FileName() { return fileName_; }

  // ---- foreign imports (dxf_import.cpp, mesh_import.cpp, grid_import.cpp) ----
  // After every import LastImportError() tells what went wrong, empty when
  // nothing did: "<path>: line <n>: <what>" for DXF and mesh text,
  // "<path>: byte <n>: <what>" or "<path>: line <n>: <what>" for grids. A
  // DXF or mesh import that met a bad record keeps what it read before it
  // and sets loadError.
  struct DxfLayer {
    std::string name;
    int colour = 0;
  };
  // 1; 0 when the file cannot be opened.
  int ImportDxfFaces(const char* path, int triangulate);
  // 1 imported; 0 when the file is not in the mesh format (nothing changed).
  int ImportMesh(const char* path);
  // 1 done; 0 cancelled (what was added stays) or no grid to import. The
  // `method` is InterpolateGrid's (1, 2 or 3) for centre points.
  int ImportGrid(const char* path, int triangulate, int centreAlways, int centreWhenWarped,
                 int method);
  int ImportGrid(class ElevationGrid* grid, int triangulate, int centreAlways,
                 int centreWhenWarped, int method);
  // A running grid import polls the library's cancel request
  // (RequestCancel) at every node and takes it when it stops.
  const std::string& LastImportError() const { return importError_; }
  // The layers of the last DXF import (they do not shape the surface).
  const std::vector<DxfLayer>& ImportedLayers() const { return importedLayers_; }

 private:
  int ImportGridNodes(class ElevationGrid* grid, int triangulate, int centreAlways,
                      int centreWhenWarped, int method);
  std::string importError_;
  std::vector<DxfLayer> importedLayers_;

 public:
  // ---- stored surfaces (revisions) ----
  // Takes ownership of `surface` and gives it the properties "mark",
  // "revision" and "active" (0).
  void AddStoredSurface(ZnTIN* surface, const char* mark, int32_t revision);
  // Among the stored surfaces with `mark`, the one with `revision` (-1: the
  // highest) becomes active ("active" 1, the others of the mark 0). Null
  // when there is none.
  ZnTIN* SelectStoredSurface(const char* mark, int32_t revision);
  // Removes every stored surface with `mark`; returns how many.
  int RemoveStoredSurfaces(const char* mark);
  ZnList& StoredSurfaces() { return storedSurfaces_; }
  int CountStoredSurfaces() const { return storedSurfaces_.CountItems(); }
  ZnUniRecord& Properties() { return properties_; }

  // ---- contouring and simplification (tin_utilities.cpp, simplify.cpp) ----
  // Replaces the surface by one with fewer triangles that stays within
  // `maxError` of it in elevation everywhere. The ends of hard and held
  // edges never move; triangle colours and edge marks are carried over.
  // The closing report ("N triangles reduced to M.") goes to the progress
  // sink, and to the user (or, when quiet, the debugger output).
  //   surface.SetProgressSink(sink);  // optional
  //   surface.Simplify(0.5);
  void Simplify(double maxError);

  // Public state read and written by the algorithms built on the surface.
  int32_t failedBreaklines = 0;
  int32_t crossingBreaklines = 0;
  double averageSpacing = 0;
  int32_t frame = 0;
  int32_t mergeSwitch = 1;
  int32_t slowSearches = 0;
  int32_t outlineRebuilds = 0;
  ZnPoint3 loadReference{0, 0, 0};
  double loadRadius = 9754610577899710.0;
  int32_t loadLimit = 2147483647;
  int32_t loadError = 0;
  int32_t keepStructure = 0;
  int32_t checkAfterFaces = 0;
  int32_t fillLoopsFlag = 0;
  int32_t creatingTriangles = 0;
  // Set while triangulate's frame surrounds every location.
  int32_t triangulating = 0;

 protected:
  // Change hooks, called by the topology operations; removal hooks run
  // before the object is taken apart.
  virtual void OnTriangleAdded(int32_t id, ZnTri* tri);
  virtual void OnTriangleRemoved(int32_t id, ZnTri* tri);
  virtual void OnEdgeAdded(int32_t id, ZnUniEdge* edge);
  virtual void OnEdgeRemoved(int32_t id, ZnUniEdge* edge);
  virtual void OnPointAdded(int32_t id, ZnPoint* point);
  virtual void OnPointMoved(int32_t id);
  virtual void OnPointRemoved(int32_t id, ZnPoint* point);

  // Text to the console (unless quiet) and to the progress sink.
  void Progress(const char* consoleFormat, const char* text, bool toSink = true);
  HistoryStep* OpenStep(bool absorbing = false) { return history_ ? history_->OpenStep(absorbing) : nullptr; }
  void CloseStep(HistoryStep* step) {
    if (history_) history_->CloseStep(step);
  }
  bool RecordingAdditions() const { return history_ && history_->GetRecordAdditions(); }

 private:
  ZnUniEdge* NewEdge(int32_t a, int32_t b);
  ZnTri* NewTriangle(int32_t e1, int32_t e2, int32_t e3);
  void ForgetPoint(int32_t id);
  void ForgetShape(int32_t id);
  // Start and end point of a signed edge reference.
  bool Ends(int32_t ref, int32_t* start, int32_t* end) const;
  void DiscardContents();
  void Init();

  ZnStackLong recentTriangles_;
  ZnSetLongEx deferredEdges_;
  ZnSetLongEx classifiedPoints_[2];
  ZnSetLongEx classifiedShapes_[2];
  std::vector<ZnLoop> outline_;
  ZnUniTable* issueLog_ = nullptr;
  int32_t quiet_ = 0;
  ZnList storedSurfaces_;
  ZnUniRecord properties_;
  ZnPoint3 boundsMin_{0, 0, 0}, boundsMax_{0, 0, 0};
  qsString fileName_;
  ZnTIN* referenceSurface_ = nullptr;
  std::unique_ptr<ZnTIN> overview_;
  double tolerance_ = 1e-6;
  ProgressSink progressSink_ = nullptr;
  std::unique_ptr<HistoryRecorder> history_;
  int32_t true3D_;
};
