// The point list of a model with the parameters of its spatial index: the
// list position is the point id (1-based, with holes).
#pragma once

#include "tin/zn_point.h"
#include "tin/zn_topo_list.h"

class ZnKdTreeBase : public ZnTopoList<ZnPoint> {
 public:
  ZnKdTreeBase(int dimensions, int bucketSize)
      : dimensions_(dimensions < 2 ? 2 : (dimensions > 3 ? 3 : dimensions)),
        bucketSize_(bucketSize > 0 ? bucketSize : 40) {}
  virtual ~ZnKdTreeBase() = default;

  int GetDimensions() const { return dimensions_; }
  int GetBucketSize() const { return bucketSize_; }
  // Planar: only x and y are compared.
  bool IsPlanar() const { return planar_; }
  int ComparedCoordinates() const { return planar_ ? 2 : dimensions_; }
  bool GetSuppressReports() const { return suppressReports_; }
  void SetSuppressReports(bool on) { suppressReports_ = on; }
  bool IsBucketFixed() const { return fixedBucket_; }

 protected:
  int dimensions_;
  int bucketSize_;
  bool planar_ = false;
  bool suppressReports_ = false;
  bool fixedBucket_ = false;
};
