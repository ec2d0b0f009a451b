// Which texture image each surface colour shows, and the texture mode.
#pragma once

#include <map>
#include <memory>

#include "containers/zn_object.h"
#include "qs_string/qs_string.h"

class TiXmlElement;
class TiXmlNode;

class ColorTextureAssociation : public ZnObject {
 public:
  ColorTextureAssociation() = default;
  ColorTextureAssociation(int32_t colour, const char* texture, double scale, double range);
  const char* GetClassName() const override { return "ColorTextureAssociation"; }
  // A "ColorTexturePair" element; the texture file is copied into the
  // model temporary folder.
  int WriteXml(TiXmlNode* parent);
  int ReadXml(const TiXmlElement* element, qsString& error);

  int32_t colour = -1;
  qsString textureName;
  double textureScale = 1.0;
  double maxRange = 0;
};

class SurfaceTextureManager {
 public:
  // A "SurfaceTextureManager" element.
  int WriteXml(TiXmlNode* parent);
  int ReadXml(const TiXmlElement* element, qsString& error);
  // Reads the colour-to-texture table from a settings file; without a path
  // the user is asked for one. false when there is none or it cannot be read.
  bool LoadSettings(const char* path);
  // Colours 1024 to 1026: grass, dirt and granite by slope.
  void SetDefaultSlopeTextures();
  // Replaces the association of its colour.
  void Set(std::unique_ptr<ColorTextureAssociation> association);
  const ColorTextureAssociation* Find(int32_t colour) const;

  int32_t textureMode = 0;
  double singleTextureScale = 1.0;
  qsString singleTextureName;
  std::map<int32_t, std::unique_ptr<ColorTextureAssociation>> textures;
};

// Copies "3dview/textures/<name>" under the folder of the directory
// variable "exedir$" into the model temporary folder, keeping a copy that
// is already there. false when it could not be copied.
bool CopyTextureToModelTemp(const char* name);
