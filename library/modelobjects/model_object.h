// The 3D scene's model objects: placement, material and colour scheme,
// each written to and read from an XML element.
#pragma once

#include <cstdint>

#include "containers/zn_list.h"
#include "containers/zn_object.h"
#include "qs_string/qs_string.h"
#include "unirecord/uni_record.h"

class TiXmlElement;
class TiXmlNode;

// A text shown with an object: written with it, never read back.
class ModelTextObject : public ZnObject {
 public:
  const char* GetClassName() const override { return "ModelTextObject"; }
  qsString value, font;
  int32_t halign = 0;  // 0 left, 1 center, 2 right
  int32_t valign = 0;  // 0 bottom, 1 center, 2 top
  double hoff = 0, voff = 0;
  double insertion[3] = {0, 0, 0};
  double rgb[3] = {1, 1, 1};
};

class ModelObjectBase : public ZnObject {
 public:
  ModelObjectBase();
  ~ModelObjectBase() override;

  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ModelObjectBase"; }
  const char* GetName() const override { return name.GetText(); }
  virtual void SetName(const char* text) { name = text; }
  // Appends the object's element to `parent`: 1, or 0 with nothing appended.
  virtual int WriteXml(TiXmlNode* parent, int flag);
  // Reads the object's element: 1, or 0 with the reason in `error`.
  virtual int ReadXml(const TiXmlElement* element, qsString& error);
  // true when the minimum z is within 1e-6 of 0.
  virtual bool GetExtents(double& minX, double& minY, double& minZ, double& maxX, double& maxY,
                          double& maxZ);

  // The "Base" element alone (also written into other elements).
  int WriteBaseXml(TiXmlNode* parent);
  int ReadBaseXml(const TiXmlElement* base, qsString& error);

  int32_t haveCenter = 0;
  double center[3] = {0, 0, 0};
  double rotation[3] = {0, 0, 0};
  double extrusion[3] = {0, 0, 1.0};
  double xscale = 1.0;
  qsString layer;
  ZnUniRecord record;
  int32_t baseColor = 1;
  ZnList textObjects;
  int32_t visible = 1;
  int32_t zeroTrans = 1;
  int32_t renderMode = 0;
  double extentsMin[3] = {98765432.1, 98765432.1, 98765432.1};
  double extentsMax[3] = {-98765432.1, -98765432.1, -98765432.1};
  qsString name;
  float alpha = 1.0f;
  // Why the last WriteXml failed.
  qsString writeError;
};

class ModelObject : public ModelObjectBase {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ModelObject"; }
  // A "ModelObj" element holding the "Base".
  int WriteXml(TiXmlNode* parent, int flag) override;
  // A "ModelObj" element, or another element carrying its attributes.
  int ReadXml(const TiXmlElement* element, qsString& error) override;

  double ambient = 0.25, specular = 0.1, emitted = 0, diffuse = 1.0;
  int32_t shadeMode = 1, fillMode = 0, shineLevel = 0;
  int32_t colorStart = 1, colorMid1 = 2, colorMid2 = 2, colorEnd = 3, colorEdge = 26;
  int32_t colorByElevation = 0, colorByNormal = 0, showEdges = 0, ownShading = 0;
};
