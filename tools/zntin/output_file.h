// An output written whole or not at all: the bytes go to a temporary file
// in the output's own folder, which replaces the output in one rename once
// everything is written. A run that fails leaves no trace of its output.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zntin {

class OutputFile {
 public:
  // Refuses (Failure, status 2) an output that is one of `inputs` however
  // spelled, a folder, or one whose folder does not exist.
  OutputFile(const std::string& path, const std::vector<std::string>& inputs);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  // The output's extension in lower case, without the dot ("" when none).
  std::string Extension() const;

  // A fresh temporary file beside the output, opened for binary writing.
  std::FILE* Stream();
  // The temporary file's path for writers that open the file themselves
  // (it ends with the output's extension, which such writers check).
  const std::string& TemporaryPath();

  // Closes the stream (if open) and puts the temporary file in place;
  // Failure(kFailed) when the bytes could not all be written.
  void Commit();

 private:
  void Create();

  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
};

// Fails with status 2 when `path` is not a readable regular file.
void RequireInputFile(const std::string& path);

// The extension of a path in lower case, without the dot.
std::string LowerExtension(const std::string& path);

}  // namespace zntin
