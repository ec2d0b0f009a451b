/*
 * Writes and reads the fields that model objects share. ModelObjectBase puts placement, layer,
 * colour, visibility and its text objects into a "Base" element, leaving out parts still at their
 * defaults. ModelObject wraps that element in a "ModelObj" element with its material and
 * colour-scheme attributes. Reading goes the other way: ReadBaseXml fills the fields from a "Base"
 * element, and ModelObject::ReadXml reads its own attributes, then an optional "Base" child and an
 * optional "Color" child.
 */
#include "modelobjects/model_object.h"

#include <tinyxml.h>

#include <cmath>
#include <memory>

#include "modelobjects/xml_io.h"

namespace {

const char* kHAlign[] = {"left", "center", "right"};
const char* kVAlign[] = {"bottom", "center", "top"};

// `names` gives one attribute name per character, so "rgb" writes attributes r, g and b.
void SetXyz(TiXmlElement* element, const double* v, const char* names = "xyz") {
  for (int i = 0; i < 3; ++i)
    element->SetAttribute(std::string(1, names[i]).c_str(), XmlReal(v[i]).c_str());
}

bool ReadXyz(const TiXmlElement* element, double* v, qsString& error) {
  // A missing element leaves the triple unchanged and is not an error.
  if (!element) return true;
  return ReadRealAttribute(element, "x", v[0], error) &&
         ReadRealAttribute(element, "y", v[1], error) &&
         ReadRealAttribute(element, "z", v[2], error);
}

void AddTextChild(TiXmlElement* parent, const char* name, const std::string& text) {
  auto* child = new TiXmlElement(name);
  child->LinkEndChild(new TiXmlText(text.c_str()));
  parent->LinkEndChild(child);
}

// Null when the child is missing or does not start with text.
const char* ChildText(const TiXmlElement* element, const char* name) {
  const TiXmlElement* child = element->FirstChildElement(name);
  return child ? child->GetText() : nullptr;
}

}  // namespace

ModelObjectBase::ModelObjectBase() : textObjects(3) { layer = "0"; }
ModelObjectBase::~ModelObjectBase() { textObjects.Clear(); }

bool ModelObjectBase::GetExtents(double& minX, double& minY, double& minZ, double& maxX,
                                 double& maxY, double& maxZ) {
  minX = extentsMin[0], minY = extentsMin[1], minZ = extentsMin[2];
  maxX = extentsMax[0], maxY = extentsMax[1], maxZ = extentsMax[2];
  // The extents start inverted, with min far above max, so a new object returns false until they
  // are set; true means the lowest point lies at z 0 within 1e-6.
  return std::fabs(minZ) <= 1e-6;
}

// The flag is ignored; only the "Base" element is written.
int ModelObjectBase::WriteXml(TiXmlNode* parent, int) { return WriteBaseXml(parent); }

int ModelObjectBase::WriteBaseXml(TiXmlNode* parent) {
  if (!parent) return 0;
  auto base = std::make_unique<TiXmlElement>("Base");
  // Values at their defaults are left out: xscale 1, center with x and y both 0, rotation all 0,
  // extrusion (0,0,1), layer "" or "0", and alpha 1.
  if (xscale != 1) base->SetAttribute("xscale", XmlReal(xscale).c_str());
  base->SetAttribute("name", name.GetText());
  base->SetAttribute("HaveCenter", haveCenter);
  if (center[0] != 0 || center[1] != 0) {
    auto* child = new TiXmlElement("Center");
    SetXyz(child, center);
    base->LinkEndChild(child);
  }
  if (rotation[0] != 0 || rotation[1] != 0 || rotation[2] != 0) {
    auto* child = new TiXmlElement("Rotation");
    SetXyz(child, rotation);
    base->LinkEndChild(child);
  }
  if (extrusion[0] != 0 || extrusion[1] != 0 || extrusion[2] != 1) {
    auto* child = new TiXmlElement("Extrusion");
    SetXyz(child, extrusion);
    base->LinkEndChild(child);
  }
  if (!layer.IsEmpty() && !(layer == "0")) AddTextChild(base.get(), "Layer", layer.GetText());
  AddTextChild(base.get(), "BaseColor", XmlInt(baseColor));
  base->SetAttribute("Visible", visible);
  base->SetAttribute("ZeroTrans", zeroTrans);
  base->SetAttribute("RenderMode", renderMode);
  if (alpha != 1.0f) AddTextChild(base.get(), "Alpha", XmlReal(alpha, 4));
  if (textObjects.CountItems()) {
    auto* texts = new TiXmlElement("TextObjects");
    // Slots are walked with Next from 0 until it returns 0, and every item is cast to a
    // ModelTextObject.
    for (int slot = textObjects.Next(0); slot; slot = textObjects.Next(slot)) {
      const auto* text = static_cast<const ModelTextObject*>(textObjects.Get(slot));
      auto* element = new TiXmlElement("Text");
      element->SetAttribute("value", text->value.GetText());
      if (!text->font.IsEmpty()) element->SetAttribute("font", text->font.GetText());
      // An alignment outside 0 to 2 is written as the first name in its table, so halign 5 becomes
      // "left".
      element->SetAttribute("halign", kHAlign[text->halign >= 0 && text->halign < 3 ? text->halign : 0]);
      element->SetAttribute("valign", kVAlign[text->valign >= 0 && text->valign < 3 ? text->valign : 0]);
      element->SetAttribute("hoff", XmlReal(text->hoff).c_str());
      element->SetAttribute("voff", XmlReal(text->voff).c_str());
      auto* insertion = new TiXmlElement("Insertion");
      SetXyz(insertion, text->insertion);
      element->LinkEndChild(insertion);
      auto* colour = new TiXmlElement("Color");
      SetXyz(colour, text->rgb, "rgb");
      element->LinkEndChild(colour);
      texts->LinkEndChild(element);
    }
    base->LinkEndChild(texts);
  }
  parent->LinkEndChild(base.release());
  return 1;
}

int ModelObjectBase::ReadXml(const TiXmlElement* element, qsString& error) {
  if (!element || std::string(element->Value()) != "Base") {
    AddError(error, "Error: expected <Base>, found <%s>.\n", element ? element->Value() : "");
    return 0;
  }
  return ReadBaseXml(element, error);
}

int ModelObjectBase::ReadBaseXml(const TiXmlElement* base, qsString& error) {
  // The name is required; without it no field changes and 0 is returned.
  const char* nameText = AttributeText(base, "name");
  if (!nameText) {
    error += "Model must have name\n";
    return 0;
  }
  name = nameText;
  // These reads stop at the first failure, and the fields read before it keep their new values.
  if (!ReadRealAttribute(base, "xscale", xscale, error) ||
      !ReadXyz(base->FirstChildElement("Center"), center, error) ||
      !ReadXyz(base->FirstChildElement("Rotation"), rotation, error) ||
      !ReadXyz(base->FirstChildElement("Extrusion"), extrusion, error))
    return 0;
  if (const char* text = ChildText(base, "Layer"); text && *text) layer = text;
  // Alpha is read into a double that starts at the current alpha, then narrowed to float.
  double alphaValue = alpha;
  if (!ReadIntText(ChildText(base, "BaseColor"), "BaseColor", baseColor, error) ||
      !ReadRealText(ChildText(base, "Alpha"), "Alpha", alphaValue, error))
    return 0;
  alpha = float(alphaValue);
  int32_t zero = zeroTrans;
  if (!ReadIntAttribute(base, "Visible", visible, error) ||
      !ReadIntAttribute(base, "HaveCenter", haveCenter, error) ||
      !ReadIntAttribute(base, "ZeroTrans", zero, error) ||
      !ReadIntAttribute(base, "RenderMode", renderMode, error))
    return 0;
  // ZeroTrans is stored only as 0 or 1, so a read value of 5 becomes 1.
  zeroTrans = zero != 0 ? 1 : 0;
  return 1;
}

int ModelObject::WriteXml(TiXmlNode* parent, int) {
  if (!parent) return 0;
  auto element = std::make_unique<TiXmlElement>("ModelObj");
  // The "Base" goes first inside "ModelObj", where ModelObject::ReadXml looks for it as a child.
  if (!WriteBaseXml(element.get())) return 0;
  element->SetAttribute("ambient", XmlReal(ambient).c_str());
  element->SetAttribute("specular", XmlReal(specular).c_str());
  element->SetAttribute("emitted", XmlReal(emitted).c_str());
  element->SetAttribute("diffuse", XmlReal(diffuse).c_str());
  element->SetAttribute("shademode", shadeMode);
  element->SetAttribute("fillMode", fillMode);
  element->SetAttribute("shinelevel", shineLevel);
  element->SetAttribute("bOwnShading", ownShading);
  element->SetAttribute("colorbyelev", colorByElevation);
  element->SetAttribute("colorbynormal", colorByNormal);
  element->SetAttribute("showedges", showEdges);
  auto* colour = new TiXmlElement("Color");
  colour->SetAttribute("start", colorStart);
  colour->SetAttribute("mid1", colorMid1);
  colour->SetAttribute("mid2", colorMid2);
  colour->SetAttribute("end", colorEnd);
  colour->SetAttribute("edge", colorEdge);
  element->LinkEndChild(colour);
  parent->LinkEndChild(element.release());
  return 1;
}

int ModelObject::ReadXml(const TiXmlElement* element, qsString& error) {
  // Attributes come from `element` itself; when the "Base" or "Color" child is absent, its fields
  // keep their values.
  if (!element) return 0;
  if (!ReadRealAttribute(element, "ambient", ambient, error) ||
      !ReadRealAttribute(element, "specular", specular, error) ||
      !ReadRealAttribute(element, "emitted", emitted, error) ||
      !ReadRealAttribute(element, "diffuse", diffuse, error) ||
      !ReadIntAttribute(element, "shademode", shadeMode, error) ||
      !ReadIntAttribute(element, "fillMode", fillMode, error) ||
      !ReadIntAttribute(element, "shinelevel", shineLevel, error) ||
      !ReadIntAttribute(element, "bOwnShading", ownShading, error) ||
      !ReadIntAttribute(element, "colorbyelev", colorByElevation, error) ||
      !ReadIntAttribute(element, "colorbynormal", colorByNormal, error) ||
      !ReadIntAttribute(element, "showedges", showEdges, error))
    return 0;
  if (const TiXmlElement* base = element->FirstChildElement("Base"))
    if (!ReadBaseXml(base, error)) return 0;
  if (const TiXmlElement* colour = element->FirstChildElement("Color")) {
    if (!ReadIntAttribute(colour, "start", colorStart, error) ||
        !ReadIntAttribute(colour, "mid1", colorMid1, error) ||
        !ReadIntAttribute(colour, "mid2", colorMid2, error) ||
        !ReadIntAttribute(colour, "end", colorEnd, error) ||
        !ReadIntAttribute(colour, "edge", colorEdge, error))
      return 0;
  }
  return 1;
}
