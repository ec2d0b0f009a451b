// One model object from XML text: the element's name picks the class
// ("Model" and "ModelObj" a ModelModelObject, "Entity", "BlockRef",
// "Base" a plain ModelObjectBase).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modelobjects/model_object.h"

// The object, or null with the reason in `error` (malformed XML, an
// element of no known kind, a failed read). `scene` resolves block references.
std::unique_ptr<ModelObjectBase> ReadModelObjectXml(const char* text,
                                                    const std::vector<ModelObjectBase*>& scene,
                                                    qsString& error);
// The object's element as text; "" when it cannot be written.
std::string WriteModelObjectXml(ModelObjectBase& object);
