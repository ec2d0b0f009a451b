// The model objects' XML readers over random text: malformed documents,
// unknown elements, bad numbers, "URL"s naming files that are not there.
// A read object is written back, and read again. Nothing may crash or read
// outside a buffer.
//
// Input: the XML text. A root "SurfaceTextureManager" goes to the texture
// manager's reader; any other root to the model-object reader, with a scene
// holding the block definition "B".
#include <tinyxml.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "modelobjects/block_ref_model_object.h"
#include "modelobjects/model_object_document.h"
#include "modelobjects/model_temp_folder.h"
#include "modelobjects/surface_texture_manager.h"
#include "modelobjects/xml_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ModelTempFolder* holder = [] {
    auto* h = new ModelTempFolder;
    h->userFolder = ("/tmp/zn_fuzz_xml_" + std::to_string(getpid())).c_str();
    SetModelTempFolder(h);
    return h;
  }();
  (void)holder;
  std::string text(reinterpret_cast<const char*>(data), size);
  qsString error;
  if (text.find("<SurfaceTextureManager") != std::string::npos) {
    TiXmlDocument document;
    if (ParseXmlText(document, text.c_str(), error) && document.RootElement()) {
      SurfaceTextureManager manager;
      manager.ReadXml(document.RootElement(), error);
    }
    return 0;
  }
  SymbolDefModelObject block;
  block.name = "B";
  std::vector<ModelObjectBase*> scene{&block};
  std::unique_ptr<ModelObjectBase> object = ReadModelObjectXml(text.c_str(), scene, error);
  if (object) {
    // Writing may save a model file; only a nameless one cannot be written.
    std::string again = WriteModelObjectXml(*object);
    if (!again.empty()) ReadModelObjectXml(again.c_str(), scene, error);
  }
  return 0;
}
