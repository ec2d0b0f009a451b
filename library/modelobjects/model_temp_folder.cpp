#include "modelobjects/model_temp_folder.h"

#include "platform/file_system.h"

ModelTempFolder::~ModelTempFolder() {
  if (created && !path.IsEmpty()) platform::RemoveFolderTree(path.GetText());
}
