// Drawing entities in the scene: a polyline with elevations and bulges,
// and text items.
#pragma once

#include <vector>

#include "modelobjects/model_object.h"

class EntityModelObjectBase : public ModelObject {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "EntityModelObjectBase"; }
  // Back to the colour fields' defaults.
  virtual void ResetColours();
};

struct EntityVertex {
  double x = 0, y = 0, z = 0;
  // The arc of the segment starting here; 0 straight.
  double bulge = 0;
  bool operator==(const EntityVertex&) const = default;
};

struct EntityTextItem {
  qsString text;
  double x = 0, y = 0, z = 0, angle = 0, size = 1.0;
  int32_t color = 7, visible = 1;
  qsString layer;
  EntityTextItem() { layer = "0"; }
};

class EntityModelObject : public EntityModelObjectBase {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "EntityModelObject"; }
  // Also drops the vertex chain and the shape fields.
  void ResetColours() override;
  // An "Entity" element.
  int WriteXml(TiXmlNode* parent, int flag) override;
  int ReadXml(const TiXmlElement* element, qsString& error) override {
    return ReadEntityXml(element, true, error);
  }
  virtual int ReadEntityXml(const TiXmlElement* element, bool readHandle, qsString& error);

  qsString handle;
  int32_t color = 0;
  std::vector<EntityTextItem> texts;
  std::vector<EntityVertex> polyline;
  int32_t shape = 0;
  double polylineWidth = 0;
  int32_t closed = 0;
  bool is3d = false, is2dPolyline = false;
};
