/*
 * Turns XML text into one model object, and an object back into text. The root element's name
 * picks the class and its read method, and a failed read discards the new object.
 */
#include "modelobjects/model_object_document.h"

#include <tinyxml.h>

#include "modelobjects/block_ref_model_object.h"
#include "modelobjects/entity_model_object.h"
#include "modelobjects/model_model_object.h"
#include "modelobjects/xml_io.h"

std::unique_ptr<ModelObjectBase> ReadModelObjectXml(const char* text,
                                                    const std::vector<ModelObjectBase*>& scene,
                                                    qsString& error) {
  TiXmlDocument document;
  if (!ParseXmlText(document, text, error)) return nullptr;
  const TiXmlElement* root = document.RootElement();
  if (!root) {
    error += "Error: the XML holds no element.\n";
    return nullptr;
  }
  std::string kind = root->Value();
  std::unique_ptr<ModelObjectBase> object;
  int ok = 0;
  // "ModelObj" also makes a ModelModelObject, whose ReadXml then reads only the ModelObject fields
  // and leaves it without a model.
  if (kind == "Model" || kind == "ModelObj") {
    object = std::make_unique<ModelModelObject>();
    ok = object->ReadXml(root, error);
  } else if (kind == "Entity") {
    auto entity = std::make_unique<EntityModelObject>();
    ok = entity->ReadEntityXml(root, true, error);
    object = std::move(entity);
  } else if (kind == "BlockRef") {
    auto reference = std::make_unique<BlockRefModelObject>();
    // The reference is resolved against `scene`, so the objects it points to must be alive during
    // the call.
    ok = reference->ReadBlockRefXml(root, scene, true, error);
    object = std::move(reference);
  } else if (kind == "Base") {
    object = std::make_unique<ModelObjectBase>();
    ok = object->ReadXml(root, error);
  } else {
    AddError(error, "Error: unknown model object element <%s>.\n", kind.c_str());
  }
  if (!ok) return nullptr;
  return object;
}

std::string WriteModelObjectXml(ModelObjectBase& object) {
  TiXmlDocument document;
  // The document itself is the parent, so the object's element becomes its root.
  if (!object.WriteXml(&document, 0)) return "";
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.CStr();
}
