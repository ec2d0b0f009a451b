// The per-process temporary folder of the model objects: its path, the
// user folder it was made in, and whether this process made it. Nothing
// makes it yet; when it has been made it is removed, with everything in it,
// when the holder goes.
#pragma once

#include "qs_string/qs_string.h"

class ModelTempFolder {
 public:
  ModelTempFolder() = default;
  ~ModelTempFolder();
  ModelTempFolder(const ModelTempFolder&) = delete;
  ModelTempFolder& operator=(const ModelTempFolder&) = delete;

  qsString path;        // the folder, removed at the end when `created`
  qsString userFolder;  // the folder it was made in
  bool created = false;
};
