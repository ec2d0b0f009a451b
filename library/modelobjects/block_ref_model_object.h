// References to block definitions, and the least of the two kinds of
// object a reference can resolve to.
#pragma once

#include <vector>

#include "modelobjects/model_object.h"

// A selection set; with the definition flag set it defines a block.
class SelectionSetModelObject : public ModelObject {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "SelectionSetModelObject"; }
  bool isDefinition = false;
};

// A symbol definition: always a block definition.
class SymbolDefModelObject : public ModelObject {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "SymbolDefModelObject"; }
};

class BlockRefModelObject : public ModelObjectBase {
 public:
  BlockRefModelObject();
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "BlockRefModelObject"; }
  // A "BlockRef" element holding the "Base".
  int WriteXml(TiXmlNode* parent, int flag) override;
  // Resolves the block among `objects` (the scene's, in order; the last
  // match by name, ignoring case, wins); fails when none defines it.
  virtual int ReadBlockRefXml(const TiXmlElement* element,
                              const std::vector<ModelObjectBase*>& objects, bool readHandle,
                              qsString& error);

  qsString blockName, handle;
  double yscale = 1.0, zscale = 1.0;
  bool surface = false;
  ModelObjectBase* definition = nullptr;  // not owned
};
