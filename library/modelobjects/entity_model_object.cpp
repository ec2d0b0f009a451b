/*
 * Writes an entity's colour scheme, polyline and text items as an "Entity" element and reads them
 * back. WriteXml nests the ModelObject fields in a "ModelObj" child. It then adds a "pline" child
 * whose "coordinates" text holds one word per vertex, and one "text" child per item. ReadEntityXml
 * walks the children in document order and acts on each by its name, with ReadCoordinates turning
 * the words back into vertices.
 */
#include "modelobjects/entity_model_object.h"

#include <tinyxml.h>

#include <memory>
#include <string>

#include "modelobjects/xml_io.h"

// Restores the same values the ModelObject colour fields start with, so a reset object matches a
// new one.
void EntityModelObjectBase::ResetColours() {
  colorStart = 1, colorMid1 = 2, colorMid2 = 2, colorEnd = 3, colorEdge = 26;
  colorByElevation = 0, colorByNormal = 0;
}

void EntityModelObject::ResetColours() {
  EntityModelObjectBase::ResetColours();
  color = 0;
  polyline.clear();
  shape = 0;
  polylineWidth = 0;
  closed = 0;
}

int EntityModelObject::WriteXml(TiXmlNode* parent, int flag) {
  if (!parent) return 0;
  // The element stays owned by the unique_ptr until it is appended at the end, so an early return
  // frees it and leaves `parent` unchanged.
  auto element = std::make_unique<TiXmlElement>("Entity");
  if (!ModelObject::WriteXml(element.get(), flag)) return 0;
  element->SetAttribute("handle", handle.GetText());
  element->SetAttribute("shape", shape);
  element->SetAttribute("color", color);
  element->SetAttribute("is3d", is3d ? "true" : "false");
  element->SetAttribute("is2dPolyline", is2dPolyline ? "true" : "false");
  element->SetAttribute("polylineWidth", XmlReal(polylineWidth, 4).c_str());
  if (!polyline.empty()) {
    auto* pline = new TiXmlElement("pline");
    pline->SetAttribute("closed", closed);
    auto* coordinates = new TiXmlElement("coordinates");
    for (const EntityVertex& v : polyline) {
      std::string text = XmlReal(v.x) + "," + XmlReal(v.y);
      // Bulge is the fourth number, so when it is non-zero z is written even at 0 to keep its
      // place: (1,2,0,0.5) gives "1,2,0,0.5", (1,2,3,0) gives "1,2,3" and (1,2,0,0) gives "1,2".
      if (v.bulge != 0) {
        text += "," + XmlReal(v.z) + "," + XmlReal(v.bulge);
      } else if (v.z != 0) {
        text += "," + XmlReal(v.z);
      }
      // Every word ends with a blank, one of the separators ReadCoordinates splits on.
      coordinates->LinkEndChild(new TiXmlText((text + " ").c_str()));
    }
    pline->LinkEndChild(coordinates);
    element->LinkEndChild(pline);
  }
  for (const EntityTextItem& item : texts) {
    auto* text = new TiXmlElement("text");
    text->SetAttribute("string", item.text.GetText());
    text->SetAttribute("x", XmlReal(item.x).c_str());
    text->SetAttribute("y", XmlReal(item.y).c_str());
    text->SetAttribute("z", XmlReal(item.z).c_str());
    text->SetAttribute("angle", XmlReal(item.angle).c_str());
    text->SetAttribute("size", XmlReal(item.size).c_str());
    text->SetAttribute("color", item.color);
    text->SetAttribute("visible", item.visible);
    text->SetAttribute("layer", item.layer.GetText());
    element->LinkEndChild(text);
  }
  parent->LinkEndChild(element.release());
  return 1;
}

namespace {

// "x,y[,z[,bulge]]" words separated by blanks and line feeds.
bool ReadCoordinates(const char* text, std::vector<EntityVertex>& out, qsString& error) {
  std::string all = text ? text : "";
  std::size_t i = 0;
  while (i < all.size()) {
    // A blank, line feed, carriage return or tab ends a word; the empty words between adjacent
    // separators are skipped below.
    std::size_t end = all.find_first_of(" \n\r\t", i);
    if (end == std::string::npos) end = all.size();
    std::string word = all.substr(i, end - i);
    i = end + 1;
    if (word.empty()) continue;
    double v[4] = {0, 0, 0, 0};
    std::size_t start = 0;
    // Up to four comma-separated numbers fill x, y, z and bulge in turn; missing ones stay 0 and
    // anything after a fourth is ignored, so "1,2" gives (1,2,0,0).
    for (int k = 0; k < 4 && start <= word.size(); ++k) {
      std::size_t comma = word.find(',', start);
      std::string part = word.substr(start, comma == std::string::npos ? std::string::npos
                                                                        : comma - start);
      // One unreadable number stops the read, and the vertices already appended stay in `out`.
      if (!ReadRealText(part.c_str(), "a polyline vertex", v[k], error)) return false;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    out.push_back(EntityVertex{v[0], v[1], v[2], v[3]});
  }
  return true;
}

}  // namespace

int EntityModelObject::ReadEntityXml(const TiXmlElement* element, bool readHandle,
                                     qsString& error) {
  if (!element || std::string(element->Value()) != "Entity") {
    AddError(error, "Error: expected <Entity>, found <%s>.\n", element ? element->Value() : "");
    return 0;
  }
  if (readHandle)
    if (const char* text = AttributeText(element, "handle")) handle = text;
  if (!ReadIntAttribute(element, "shape", shape, error) ||
      !ReadIntAttribute(element, "color", color, error) ||
      !ReadRealAttribute(element, "polylineWidth", polylineWidth, error))
    return 0;
  // Only the exact text "true" sets a flag; a missing attribute or any other value clears it.
  const char* flag = AttributeText(element, "is3d");
  is3d = flag && std::string(flag) == "true";
  flag = AttributeText(element, "is2dPolyline");
  is2dPolyline = flag && std::string(flag) == "true";
  // Child names other than the three below are passed over, and each "pline" and "text" appends to
  // the existing polyline and texts rather than replacing them.
  for (const TiXmlElement* child = element->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    std::string kind = child->Value();
    if (kind == "ModelObj") {
      if (!ModelObject::ReadXml(child, error)) return 0;
    } else if (kind == "pline") {
      if (!ReadIntAttribute(child, "closed", closed, error)) return 0;
      const TiXmlElement* coordinates = child->FirstChildElement("coordinates");
      if (coordinates && !ReadCoordinates(coordinates->GetText(), polyline, error)) return 0;
    } else if (kind == "text") {
      const char* string = AttributeText(child, "string");
      // A text item with a missing or empty string is dropped without an error.
      if (!string || !*string) continue;
      EntityTextItem item;
      item.text = string;
      if (!ReadRealAttribute(child, "x", item.x, error) ||
          !ReadRealAttribute(child, "y", item.y, error) ||
          !ReadRealAttribute(child, "z", item.z, error) ||
          !ReadIntAttribute(child, "color", item.color, error) ||
          !ReadRealAttribute(child, "angle", item.angle, error) ||
          !ReadRealAttribute(child, "size", item.size, error) ||
          !ReadIntAttribute(child, "visible", item.visible, error))
        return 0;
      // Without a non-empty layer the item keeps the "0" its constructor sets.
      if (const char* layer = AttributeText(child, "layer"); layer && *layer) item.layer = layer;
      texts.push_back(item);
    }
  }
  return 1;
}
