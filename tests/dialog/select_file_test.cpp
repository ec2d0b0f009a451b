// The file-selection dialog: filters, default extension, initial folder and
// name, options per mode, results, and the limits on what goes in and out.
#include "dialog/select_file.h"

#include "dialog_fixture.h"

namespace dialog_test {
namespace {

// Adds nothing to DialogTest; the parameterised filter suite and the plain tests below both derive
// from it.
class SelectFileTest : public DialogTest {};

// One row of the filter table: the arguments handed to SelectFile and the single filedialog
// transcript line they must produce.
struct FilterCase {
  const char* extensions;
  // Passed as SelectFile's mode; in the rows below 0 and 0x21 give kind=open, while 1 and 2 give
  // kind=save.
  int mode;
  const char* defaultPath;
  const char* line;  // the transcript line of the dialog
};

class SelectFileFilterTest : public SelectFileTest,
                             public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SelectFileFilterTest, DialogIsAskedAsExpected) {
  const FilterCase& c = GetParam();
  UseScript("file cancel\n");
  // The scripted cancel must leave the caller's buffer as it was, which the sentinel text checks.
  char chosen[260] = "untouched";
  EXPECT_EQ(SelectFile("Pick", c.defaultPath, c.extensions, c.mode, chosen, sizeof chosen),
            kSelectFileCancelled);
  EXPECT_STREQ(chosen, "untouched");
  // Exactly one dialog is asked for, so the whole request is compared as one string.
  EXPECT_EQ(TranscriptLinesStartingWith("filedialog "), std::vector<std::string>{c.line});
}

INSTANTIATE_TEST_SUITE_P(
    Filters, SelectFileFilterTest,
    ::testing::Values(
        FilterCase{"exe", 0, "vadi.exe",
                   "filedialog title=\"Pick\" filter=\"*.exe|*.exe\" defext=\"exe\" dir=\"\" "
                   "name=\"vadi.exe\" flags=0x81000 kind=open"},
        FilterCase{"exe;com", 0, "vadi.exe",
                   "filedialog title=\"Pick\" filter=\"*.exe; *.com|*.exe; *.com\" defext=\"com\" "
                   "dir=\"\" name=\"vadi.exe\" flags=0x81000 kind=open"},
        FilterCase{"txt,log", 1, "/data/out/report.txt",
                   "filedialog title=\"Pick\" filter=\"*.txt|*.txt|*.log|*.log\" defext=\"log\" "
                   "dir=\"/data/out/\" name=\"report.txt\" flags=0x80002 kind=save"},
        FilterCase{"png", 0x21, "C:\\pictures\\",
                   "filedialog title=\"Pick\" filter=\"*.png|*.png\" defext=\"png\" "
                   "dir=\"C:\\\\pictures\\\\\" name=\"\" flags=0x80000 kind=open"},
        FilterCase{"", 0, "",
                   "filedialog title=\"Pick\" filter=\"\" defext=\"\" dir=\"\" name=\"\" "
                   "flags=0x81000 kind=open"},
        FilterCase{";,a;;", 2, "x",
                   "filedialog title=\"Pick\" filter=\"*.a|*.a\" defext=\"a\" dir=\"\" "
                   "name=\"x\" flags=0x80002 kind=save"}));

TEST_F(SelectFileTest, AcceptedPathIsCopied) {
  // The folder name carries the process id, so separate test processes do not share it; the file
  // exists before the script offers its path.
  std::string folder = (std::filesystem::temp_directory_path() /
                        ("zn_select_" + std::to_string(platform::GetCurrentProcessId())))
                           .string();
  std::filesystem::create_directories(folder);
  std::string path = folder + "/tool.exe";
  std::ofstream(path) << "x";
  UseScript("file " + path + "\n");
  char chosen[260] = "";
  EXPECT_EQ(SelectFile("Select Executable to Configure Graphics", "vadi.exe", "exe", 0, chosen,
                       sizeof chosen),
            kSelectFileAccepted);
  EXPECT_EQ(std::string(chosen), path);
  std::filesystem::remove_all(folder);
}

TEST_F(SelectFileTest, PathsLongerThanTheLimitAreRefusedNotCut) {
  // The path is 1 + 260 + 4 = 265 characters and fits the 300-byte buffer, so the refusal comes
  // from the dialog's own limit.
  std::string longPath = "/" + std::string(260, 'p') + ".txt";
  UseScript("file " + longPath + "\n");
  char chosen[300] = "untouched";
  EXPECT_EQ(SelectFile("Save", "a.txt", "txt", 0x20, chosen, sizeof chosen), kSelectFileCancelled);
  EXPECT_STREQ(chosen, "untouched");

  // A path that fits the dialog but not the caller's buffer.
  UseScript("file /tmp/some/where/file.txt\n");
  // The 24-character path needs 25 bytes with its terminator; with only 10, the call reports
  // cancel instead of writing a cut path.
  char small[10] = "untouched";
  EXPECT_EQ(SelectFile("Save", "a.txt", "txt", 0x20, small, sizeof small), kSelectFileCancelled);
  EXPECT_STREQ(small, "untouched");
}

TEST_F(SelectFileTest, OverlongInputsAreRefusedWithoutADialog) {
  char chosen[260] = "untouched";
  std::string extensions(130, 'e');
  EXPECT_EQ(SelectFile("T", "a", extensions.c_str(), 0, chosen, sizeof chosen),
            kSelectFileCancelled);
  // Each extension is short but the filter built from them is too long.
  std::string many;
  // Twenty copies of one extension; the trailing semicolon leaves only an empty item, which is
  // dropped as in the filter table.
  for (int i = 0; i < 20; ++i) many += "ext;";
  EXPECT_EQ(SelectFile("T", "a", many.c_str(), 1, chosen, sizeof chosen), kSelectFileCancelled);
  // A default path of 305 characters is refused as well.
  std::string name = "/dir/" + std::string(300, 'n');
  EXPECT_EQ(SelectFile("T", name.c_str(), "txt", 0, chosen, sizeof chosen), kSelectFileCancelled);
  EXPECT_STREQ(chosen, "untouched");
  // No filedialog line at all: every refusal happens before the dialog is asked.
  EXPECT_TRUE(TranscriptLinesStartingWith("filedialog ").empty());
}

}  // namespace
}  // namespace dialog_test
