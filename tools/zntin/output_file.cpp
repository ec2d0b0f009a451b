/*
 * Checks input and output paths and writes an output through a temporary file in the output's
 * folder, which a rename then puts in place. The constructor only validates and creates nothing.
 * Create makes the temporary file once, when Stream, TemporaryPath or Commit first needs it.
 * Commit checks the stream for write errors, renames the file and marks it committed. An
 * uncommitted temporary file is closed and removed by the destructor.
 */
#include "output_file.h"

#include <cctype>

#include "failure.h"
#include "platform/file_system.h"
#include "platform/output_files.h"

namespace zntin {

namespace {

// Gives the folder for the existence check and the temporary file: "out.obj" gives ".", "/out.obj"
// gives "/", and "a/b\c.stl" gives "a/b".
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

// A dot before the last separator belongs to a folder name, so "dir.v2/file" gives "" and "A.OBJ"
// gives "obj".
std::string LowerExtension(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  // The unsigned char cast keeps tolower defined for bytes above 127.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

void RequireInputFile(const std::string& path) {
  unsigned long attributes = platform::GetFileAttributesA(path.c_str());
  if (attributes == platform::INVALID_FILE_ATTRIBUTES) Fail(kUsageError, "zntin: " + path + ": no such file");
  if (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) Fail(kUsageError, "zntin: " + path + ": is a folder");
  std::FILE* file = platform::OpenFile(path.c_str(), "rb");
  if (!file) Fail(kUsageError, "zntin: " + path + ": cannot be opened for reading");
  std::fclose(file);
}

OutputFile::OutputFile(const std::string& path, const std::vector<std::string>& inputs) : path_(path) {
  if (path.empty() || path.back() == '/' || path.back() == '\\')
    Fail(kUsageError, "zntin: " + path + ": an output must be a file name");
  // The comparison goes through the platform, so the same input under another spelling is refused
  // before anything is written.
  for (const std::string& input : inputs)
    if (platform::IsSameFile(input.c_str(), path.c_str()))
      Fail(kUsageError, "zntin: " + path + ": the output is the input file (" + input + ")");
  unsigned long attributes = platform::GetFileAttributesA(path.c_str());
  if (attributes != platform::INVALID_FILE_ATTRIBUTES && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY))
    Fail(kUsageError, "zntin: " + path + ": is a folder");
  std::string folder = FolderOf(path);
  // The folder must already exist; nothing here creates it.
  unsigned long folderAttributes = platform::GetFileAttributesA(folder.c_str());
  if (folderAttributes == platform::INVALID_FILE_ATTRIBUTES ||
      !(folderAttributes & platform::FILE_ATTRIBUTE_DIRECTORY))
    Fail(kUsageError, "zntin: " + path + ": the folder " + folder + " does not exist");
}

OutputFile::~OutputFile() {
  if (stream_) std::fclose(stream_);
  if (!committed_ && !temporary_.empty()) platform::RemoveFile(temporary_.c_str());
}

std::string OutputFile::Extension() const { return LowerExtension(path_); }

void OutputFile::Create() {
  // Later calls reuse the first temporary file and stream.
  if (!temporary_.empty()) return;
  std::string extension = Extension();
  // The temporary file keeps the output's extension, lower-cased: "out.STL" gives the suffix
  // ".stl".
  std::string suffix = extension.empty() ? "" : "." + extension;
  temporary_ = platform::CreateTemporaryFileIn(FolderOf(path_).c_str(), suffix.c_str(), &stream_);
  if (temporary_.empty())
    Fail(kUsageError, "zntin: " + path_ + ": cannot write in the folder " + FolderOf(path_));
}

std::FILE* OutputFile::Stream() {
  Create();
  return stream_;
}

const std::string& OutputFile::TemporaryPath() {
  Create();
  // The writer opens the file by its path; this stream would only compete.
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  return temporary_;
}

void OutputFile::Commit() {
  Create();
  if (stream_) {
    // Both the error flag and fclose's result count, because buffered bytes may only fail to write
    // when fclose flushes them.
    bool failed = std::ferror(stream_) != 0;
    failed = std::fclose(stream_) != 0 || failed;
    stream_ = nullptr;
    // On failure committed_ stays false, so the destructor removes the temporary file and the
    // output is left as it was.
    if (failed) Fail(kFailed, "zntin: " + path_ + ": writing failed (disk full?); nothing written");
  }
  // If the rename fails, the temporary file is likewise removed by the destructor.
  if (!platform::RenameOver(temporary_.c_str(), path_.c_str()))
    Fail(kFailed, "zntin: " + path_ + ": cannot put the output in place");
  committed_ = true;
}

}  // namespace zntin
