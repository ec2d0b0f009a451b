// The per-process temporary folder of the model objects: its path, the
// user folder it was made in, and whether this process made it. It is made
// on first use; when it has been made it is removed, with everything in
// it, when the holder goes.
#pragma once

#include "qs_string/qs_string.h"

class ModelTempFolder {
 public:
  ModelTempFolder() = default;
  ~ModelTempFolder();
  ModelTempFolder(const ModelTempFolder&) = delete;
  ModelTempFolder& operator=(const ModelTempFolder&) = delete;

  // The folder with a trailing '/', made on first use under `userFolder`
  // (when empty: the folder of the directory variable "usrdir$"), as
  // "<user folder>/<n>modelTemp<process id>/" with the first n from 1 to 999
  // not yet taken. "" when it cannot be made. Before that, the
  // "...modelTemp<n>" folders there of processes n that no longer run are
  // removed with their contents.
  const char* Use();

  qsString path;        // the folder, removed at the end when `created`
  qsString userFolder;  // the folder it was made in
  bool created = false;
};

// The holder the model objects use: the one given here (the start-up
// object), else one of the library's own.
void SetModelTempFolder(ModelTempFolder* holder);
ModelTempFolder& CurrentModelTempFolder();
