// The general model of points, edges and shapes (outline faces, lines,
// single points and triangle faces) used for solids and linework, with its
// own tagged-record file and STL import.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tin/geometry_constants.h"
#include "tin/model_progress.h"
#include "tin/zn_basic_model.h"
#include "tin/zn_edge.h"
#include "tin/zn_shape.h"

class ZnListLong;
class ModelLoadIndex;

class ZnModel : public ZnBasicModel {
 public:
  static constexpr double kInvalidMin = 98765432.1;
  static constexpr double kInvalidMax = -98765432.1;

  explicit ZnModel(int coordinates = 3);
  ~ZnModel() override;

  std::size_t GetSize() const override { return sizeof(*this); }
  // The base's lists and pools plus the pool of edge-to-shape links.
  std::size_t GetMemoryUsed() const override;
  const char* GetClassName() const override { return "ZnModel"; }
  void DestroyInPlace() override { this->~ZnModel(); }

  int32_t FindClosestPoint(double x, double y, double z, double radius) override;
  int32_t FindClosestPoint(const ZnPoint& point, double radius) override;
  int32_t FindPoint(double x, double y, double z) override;
  int32_t FindPoint(const ZnPoint& point) override;
  // The id of the point within tolerance x factor of the location, or of a
  // new point there; 0 for a location that cannot be indexed.
  int32_t AddPoint(double x, double y, double z, double factor = 1.0) override;
  // The id of an equal edge (same lower and higher point and signed value,
  // each within 1e-6) at point a, or of a new edge.
  int32_t AddEdge(int32_t a, int32_t b, double value = 0) override;
  // 1 with the face's vertices in order, else 0.
  virtual int GetTriangleVertices(int32_t shapeId, int32_t* p1, int32_t* p2, int32_t* p3);

  // A ZnEdge for two point ids and a value, not yet in the model (from the
  // edge pool of a large model while it has room).
  virtual ZnEdge* NewEdge(int32_t a, int32_t b, double value);
  // A ZnShape with its construction defaults, not yet in the model (from
  // the shape pool of a large model while it has room).
  virtual ZnShape* CreateShape();
  // 1 with the extent of the shapes (cached until an edge or shape is
  // added), 0 when there is none.
  virtual int GetBoundingBox(ZnPoint3& min, ZnPoint3& max);

  int32_t AddShape(ZnShape* shape);
  // A triangle face p1, p2, p3 (kind 6 when solid, else 4; colour 256);
  // 0 when a point is missing.
  int32_t AddTriangleFace(int32_t p1, int32_t p2, int32_t p3, bool solid);
  // 1 with the unit normal of shape s at point p, 0 when it has none there.
  int FaceNormalAt(int32_t shapeId, int32_t pointId, ZnPoint3& normal);
  // Mean over the faces around the point of normal . direction.
  double PointFacing(int32_t pointId, const ZnPoint3& direction);
  // Makes the triangle faces (those listed, or all) agree in orientation
  // with the flattest face at the lowest vertex; see docs/models.md.
  void OrientTriangles(bool propagateOnly, bool useNormal, const ZnListLong* list = nullptr);
  // Mean over the points of their facing away from the extent's centre
  // (about +0.577 for a cube facing out); 0 without an extent.
  double MeanFacing();
  // Exchanges the edges at positions 1 and 2 of a face's list.
  void FlipFace(int32_t shapeId);

  // true, or false when the file cannot be created.
  bool SaveModel(const char* path, bool compact);
  // true when the file was opened. Model files, ASCII and binary STL.
  bool LoadModel(const char* path, double scale, int defaultColour, bool quiet,
                 int orientationTest);

  ZnEdge* GetModelEdge(int32_t id) const { return static_cast<ZnEdge*>(edges_.Get(id)); }
  ZnShape* GetModelShape(int32_t id) const { return static_cast<ZnShape*>(shapes_.Get(id)); }
  double GetMergeTolerance() const { return mergeTolerance_; }
  void SetMergeTolerance(double tolerance) { mergeTolerance_ = tolerance; }
  bool IsQuiet() const { return quiet_ != 0; }
  void InvalidateExtent();
  RegionQuadTree* GetEdgeIndex() const { return edgeIndex_.get(); }
  // Discards the edge index and enters every edge into a new one.
  void BuildEdgeIndex();
  // Loads into an empty model use look-ups of their own in place of the
  // full merge search and edge scan (on by default; off to compare).
  void SetLoadLookups(bool on) { loadLookups_ = on; }
  // The meter that loads of model files and binary STL report to (null: none).
  void SetProgressMeter(ZnProgressMeter* meter) { progressMeter_ = meter; }
  ZnProgressMeter* GetProgressMeter() const { return progressMeter_; }

 private:
  bool EnterEdgeExtent(int32_t id);
  bool ReadModelFile(const char* path, int defaultColour);
  bool ReadAsciiStl(const char* path);
  // Binary STL: -1 when the file is not binary STL by its size.
  int ReadBinaryStl(const char* path);
  // Scaling and the inside-out test, after the records are read.
  // Ends the progress meter too.
  void FinishLoad(double scale, int orientationTest);
  // The meter at `consumed` of `size` bytes, in per cent rounded up.
  void ReportLoadProgress(long consumed, long size);
  void InsideOutTest();
  void PropagateOrientation(int32_t seed, std::vector<uint8_t>& done);
  // While a load fills an empty model: look-ups that spare the full merge
  // search and the scan of a point's edges (see model_load_index.h).
  void BeginLoadIndex();
  void EndLoadIndex();
  // Adds a shape id to an edge unless the edge lists it already; `fresh`:
  // the shape was made by this step, so only the edge's latest entry can
  // already name it.
  void ConnectShape(ZnEdge* edge, int32_t shapeId, bool fresh);
  // The object an edge lists for a shape: pooled in a large model, which
  // holds about two per edge.
  ZnObject* NewShapeLink(int32_t shapeId);
  // Makes the element pools once the model has kPooledFrom shapes or edges.
  void UsePoolsWhenLarge();
  // Makes them now: for a load whose file holds a large model.
  void UsePools();
  static constexpr int kPooledFrom = 4096;

  std::unique_ptr<ZnAllocator> linkPool_;
  std::unique_ptr<RegionQuadTree> edgeIndex_;
  std::unique_ptr<ModelLoadIndex> loadIndex_;
  bool loadLookups_ = true;
  ZnProgressMeter* progressMeter_ = nullptr;
  double mergeTolerance_ = 1e-6;
  ZnPoint3 extentMin_{kInvalidMin, kInvalidMin, kInvalidMin};
  ZnPoint3 extentMax_{kInvalidMax, kInvalidMax, kInvalidMax};
  int32_t quiet_ = 0;
};
