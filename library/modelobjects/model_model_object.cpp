/*
 * Stores a ModelModelObject's model as a file in the shared temporary folder and keeps only the
 * file's name in the XML. WriteXml nests the ModelObject fields in a "Model" element and adds the
 * "URL" through WriteModelFileReference. ReadXml checks that name, loads the file from the same
 * folder into a fresh model, and then reads the ModelObject fields.
 */
#include "modelobjects/model_model_object.h"

#include <tinyxml.h>

#include <cstring>

#include "modelobjects/model_temp_folder.h"
#include "modelobjects/xml_io.h"

ModelModelObject::ModelModelObject() : items(3) {}
ModelModelObject::~ModelModelObject() { items.Clear(); }

// `objectName` must not be null: "site.Road" gives "Road.mdl", ".x" gives ".x.mdl" and "abc" gives
// "abc.mdl".
qsString ModelFileName(const char* objectName) {
  const char* dot = std::strchr(objectName, '.');
  qsString file;
  file = dot && dot != objectName ? dot + 1 : objectName;
  file += ".mdl";
  return file;
}

bool WriteModelFileReference(ZnSmartModel& model, const char* objectName, TiXmlElement* element,
                             qsString& error) {
  if (!objectName || !*objectName) {
    error += "The model must have a name.\n";
    return false;
  }
  qsString file = ModelFileName(objectName);
  std::string folder = CurrentModelTempFolder().Use();
  if (folder.empty()) {
    AddError(error, "Error: no model temporary folder for %s.\n", file.GetText());
    return false;
  }
  // The folder ends with '/', so the name is appended directly; only the bare name goes into
  // "URL", relative to the folder.
  std::string path = folder + file.GetText();
  if (!model.SaveModel(path.c_str(), true)) {
    AddError(error, "Error: Unable to save model file %s.\n", path.c_str());
    return false;
  }
  element->SetAttribute("URL", file.GetText());
  return true;
}

int ModelModelObject::WriteXml(TiXmlNode* parent, int flag) {
  if (!parent) return 0;
  // Without a model there is no file to refer to, so only the "ModelObj" element is written.
  if (!model_) return ModelObject::WriteXml(parent, flag);
  auto element = std::make_unique<TiXmlElement>("Model");
  if (!ModelObject::WriteXml(element.get(), flag)) return 0;
  // The reason for a failure is kept in `writeError`, since WriteXml has no error parameter.
  if (!WriteModelFileReference(*model_, name.GetText(), element.get(), writeError)) return 0;
  element->SetAttribute("buildbylayer", buildByLayer);
  parent->LinkEndChild(element.release());
  return 1;
}

int ModelModelObject::ReadXml(const TiXmlElement* element, qsString& error) {
  if (!element) return 0;
  std::string kind = element->Value();
  if (kind == "ModelObj") return ModelObject::ReadXml(element, error);
  if (kind != "Model") {
    AddError(error, "Error: expected <Model>, found <%s>.\n", kind.c_str());
    return 0;
  }
  if (!ReadIntAttribute(element, "buildbylayer", buildByLayer, error)) return 0;
  // The model is replaced by an empty one even when no "URL" is given.
  model_ = std::make_unique<ZnSmartModel>();
  if (const char* url = AttributeText(element, "URL"); url && *url) {
    // The reference names a file inside the folder, nothing outside it.
    if (std::strchr(url, '/') || std::strchr(url, '\\') || std::strcmp(url, "..") == 0) {
      AddError(error, "Error: Model file name %s is not a plain file name.\n", url);
      return 0;
    }
    std::string path = std::string(CurrentModelTempFolder().Use()) + url;
    if (!model_->LoadModel(path.c_str(), 1, 0, false, 1)) {
      AddError(error, "Error: Model file %s not found.\n", url);
      return 0;
    }
  }
  if (!ModelObject::ReadXml(element, error)) return 0;
  if (const TiXmlElement* child = element->FirstChildElement("ModelObj"))
    if (!ModelObject::ReadXml(child, error)) return 0;
  return 1;
}

std::vector<int> ModelModelObject::ListColours() const {
  std::vector<int> colours;
  if (!model_) return colours;
  for (int id = model_->Shapes().Next(0); id; id = model_->Shapes().Next(id)) {
    int colour = model_->GetModelShape(id)->colour;
    if (colour == 0 || colour == 7) continue;
    bool seen = false;
    // A linear scan keeps the order in which colours are first met: shape colours 3, 0, 5, 3, 7
    // give {3, 5}.
    for (int c : colours) seen = seen || c == colour;
    if (!seen) colours.push_back(colour);
  }
  return colours;
}
