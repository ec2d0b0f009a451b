// A surface that reports every change to an observer, and colours new
// triangles after a reference surface.
#pragma once

#include <cstdint>
#include <memory>

#include "containers/zn_list_long.h"
#include "tin/zn_tin.h"

// Receives the surface's change hooks, in the surface's order.
class ZnTINObserver {
 public:
  // Virtual so an observer deleted through this base is destroyed whole.
  virtual ~ZnTINObserver() = default;
  virtual void TriangleAdded(int32_t id, ZnTri* tri) = 0;
  virtual void TriangleRemoved(int32_t id, ZnTri* tri) = 0;
  virtual void EdgeAdded(int32_t id, ZnUniEdge* edge) = 0;
  virtual void EdgeRemoved(int32_t id, ZnUniEdge* edge) = 0;
  virtual void PointAdded(int32_t id, ZnPoint* point) = 0;
  virtual void PointMoved(int32_t id) = 0;
  virtual void PointRemoved(int32_t id, ZnPoint* point) = 0;
};

class EditableZnTIN : public ZnTIN {
 public:
  // The value is only kept, for GetConstructionValue.
  explicit EditableZnTIN(int32_t value = 0) : value_(value) {}

  // Counts the object itself; the colour surface behind the pointer is not included.
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "EditableZnTIN"; }

  // Not owned.
  void SetObserver(ZnTINObserver* observer) { observer_ = observer; }
  ZnTINObserver* GetObserver() const { return observer_; }
  // Hooks reach the observer only while it is set and this is on; it starts off.
  void EnableObserver(bool on) { observerEnabled_ = on; }
  bool IsObserverEnabled() const { return observerEnabled_; }
  // Owned: new triangles of colour 0 take the colour of its triangle under
  // their centroid.
  void SetColourSurface(ZnTIN* surface) { colourSurface_.reset(surface); }
  // The surface stays owned here; SetColourSurface deletes the previous one, so a surface given
  // must come from new.
  ZnTIN* GetColourSurface() const { return colourSurface_.get(); }
  ZnListLong& List() { return list_; }
  int32_t GetFlag() const { return flag_; }
  void SetFlag(int32_t flag) { flag_ = flag; }
  int32_t GetConstructionValue() const { return value_; }

 protected:
  void OnTriangleAdded(int32_t id, ZnTri* tri) override;
  void OnTriangleRemoved(int32_t id, ZnTri* tri) override;
  void OnEdgeAdded(int32_t id, ZnUniEdge* edge) override;
  void OnEdgeRemoved(int32_t id, ZnUniEdge* edge) override;
  void OnPointAdded(int32_t id, ZnPoint* point) override;
  void OnPointMoved(int32_t id) override;
  void OnPointRemoved(int32_t id, ZnPoint* point) override;

 private:
  bool Observing() const { return observer_ && observerEnabled_; }
  void CopyColour(ZnTri* tri);

  ZnListLong list_;
  // Deleted with this surface or on the next SetColourSurface; null means new triangles keep
  // colour 0.
  std::unique_ptr<ZnTIN> colourSurface_;
  ZnTINObserver* observer_ = nullptr;
  bool observerEnabled_ = false;
  int32_t flag_ = 1;
  int32_t value_;
};
