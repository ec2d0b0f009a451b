/*
 * Saves a block reference as a <BlockRef> element and reads it back, matching its block name
 * against objects already loaded. WriteXml writes the base fields and then the reference's own
 * attributes, and hands the element to the parent only once it is complete. ReadBlockRefXml reads
 * the attributes, looks up the definition, and then reads an optional leading <Base> child.
 */
#include "modelobjects/block_ref_model_object.h"

#include <tinyxml.h>

#include <memory>
#include <string>

#include "modelobjects/xml_io.h"

BlockRefModelObject::BlockRefModelObject() = default;

int BlockRefModelObject::WriteXml(TiXmlNode* parent, int) {
  if (!parent) return 0;
  auto element = std::make_unique<TiXmlElement>("BlockRef");
  if (!WriteBaseXml(element.get())) return 0;
  element->SetAttribute("blockname", blockName.GetText());
  element->SetAttribute("handle", handle.GetText());
  element->SetAttribute("yscale", XmlReal(yscale).c_str());
  element->SetAttribute("zscale", XmlReal(zscale).c_str());
  element->SetAttribute("surface", surface ? "true" : "false");
  // release passes ownership to the parent only after every attribute is set; on any earlier
  // return unique_ptr deletes the element, which was never linked.
  parent->LinkEndChild(element.release());
  return 1;
}

int BlockRefModelObject::ReadBlockRefXml(const TiXmlElement* element,
                                         const std::vector<ModelObjectBase*>& objects,
                                         bool readHandle, qsString& error) {
  if (!element || std::string(element->Value()) != "BlockRef") {
    AddError(error, "Error: expected <BlockRef>, found <%s>.\n", element ? element->Value() : "");
    return 0;
  }
  if (const char* text = AttributeText(element, "blockname")) blockName = text;
  if (readHandle)
    if (const char* text = AttributeText(element, "handle")) handle = text;
  if (!ReadRealAttribute(element, "yscale", yscale, error) ||
      !ReadRealAttribute(element, "zscale", zscale, error))
    return 0;
  const char* flag = AttributeText(element, "surface");
  // A missing attribute, or any text other than exactly "true", reads as false.
  surface = flag && std::string(flag) == "true";
  definition = nullptr;
  for (ModelObjectBase* object : objects) {
    bool defines = false;
    if (auto* set = dynamic_cast<SelectionSetModelObject*>(object)) defines = set->isDefinition;
    if (dynamic_cast<SymbolDefModelObject*>(object)) defines = true;
    // There is no break, so when several definitions share the name (case ignored) the last one in
    // the list wins; a selection set counts only when it is flagged as a definition.
    if (defines && object->name.CompareNoCase(blockName) == 0) definition = object;
  }
  if (!definition) {
    AddError(error, "Error: Block %s not defined.\n", blockName.GetText());
    return 0;
  }
  const TiXmlElement* first = element->FirstChildElement();
  // A first child that is not <Base> is ignored, and the read succeeds without reading the base
  // fields.
  if (first && std::string(first->Value()) == "Base") return ReadBaseXml(first, error);
  return 1;
}
