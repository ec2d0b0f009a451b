// A plain solid model in the scene: its ModelObject fields and the model,
// which travels as a model file in the model temporary folder.
#pragma once

#include <memory>
#include <vector>

#include "modelobjects/model_object.h"
#include "tin/zn_model_family.h"

class ModelModelObject : public ModelObject {
 public:
  ModelModelObject();
  ~ModelModelObject() override;

  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ModelModelObject"; }
  // A "Model" element with the model's file reference, or, without a
  // model, only a "ModelObj" element.
  int WriteXml(TiXmlNode* parent, int flag) override;
  // A "Model" element (its "URL" loaded from the temporary folder), or a
  // "ModelObj" element.
  int ReadXml(const TiXmlElement* element, qsString& error) override;
  // The distinct colours of the model's shapes, 0 and 7 left out, in the
  // order met.
  virtual std::vector<int> ListColours() const;

  ZnSmartModel* GetModel() const { return model_.get(); }
  void SetModel(std::unique_ptr<ZnSmartModel> model) { model_ = std::move(model); }

  ZnList items;
  int32_t buildByLayer = 1;

 private:
  std::unique_ptr<ZnSmartModel> model_;
};

// The model file name for an object name: the name when it has no '.' or
// starts with its first '.', else the text after the first '.'; ".mdl" added.
qsString ModelFileName(const char* objectName);
// Saves the model (compact form) in the temporary folder under the name
// for `objectName` and sets the element's "URL"; false with the reason
// added to `error`.
bool WriteModelFileReference(ZnSmartModel& model, const char* objectName, TiXmlElement* element,
                             qsString& error);
