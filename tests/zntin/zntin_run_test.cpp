// zntin as scripts see it: exit statuses, messages, outputs written whole or
// not at all, inputs never touched.
#include <filesystem>

#include "zntin_fixture.h"

namespace {

TEST_F(ZntinTest, HelpTextsAndAMissingCommand) {
  ProgramRun general = Run({"--help"});
  EXPECT_EQ(general.status, 0);
  // Every command must appear in the general help indented by two spaces.
  for (const char* command : {"info", "triangulate", "check", "repair", "contour", "simplify", "convert", "render"})
    EXPECT_NE(general.out.find(std::string("  ") + command), std::string::npos) << command;
  ProgramRun own = Run({"contour", "--help"});
  EXPECT_EQ(own.status, 0);
  EXPECT_NE(own.out.find("--interval D"), std::string::npos);
  EXPECT_NE(own.out.find("--level Z"), std::string::npos);
  // With no arguments at all, the usage line goes to stderr with status 2, unlike --help's status
  // 0.
  ProgramRun nothing = Run({});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_NE(nothing.err.find("usage: zntin"), std::string::npos);
}

// Every failure of the input or the command line: status 2, one line
// naming the file, no output, the input as it was.
TEST_F(ZntinTest, BadInputIsRefusedWithoutOutput) {
  const std::string good = kSquarePoints;
  Write("good.xyz", good);
  Write("bad.xyz", "0 0 0\n1 0 1\n1 x 2\n0 1 3\n");
  // The binary header is two bytes and a text line, zero-padded to 2 + 255 = 257 bytes.
  std::string cut = std::string(1, '\0') + char(255) + std::string("#Morwick DTM $Revision: 21435 $\n");
  cut.resize(2 + 255, '\0');
  double tolerance = 1e-6;
  // This record takes 2 + 8 + 1 = 11 bytes, so the cut record after it starts at byte 257 + 11 =
  // 268, the offset the expected messages name.
  cut += std::string("\x14\x09", 2) + std::string(reinterpret_cast<const char*>(&tolerance), 8) + '\0';  // settings
  cut += std::string("\x01\x1c", 2) + std::string(10, '\0');  // a point cut after 10 of its 28 bytes
  Write("cut.tin", cut);
  // Built with the same 257-byte header layout. The record that follows begins at byte 257 but is
  // cut short, which is the offset its message names.
  std::string model = std::string(1, '\0') + char(255) + std::string("#Morwick Model $Revision: 21473 $\n");
  model.resize(2 + 255, '\0');
  Write("cut.mdl", model + std::string("\x01\x1c", 2) + std::string(5, '\0'));
  // The output-is-the-input cases spell good.xyz three ways (bare, "./" and absolute), so a plain
  // comparison of the argument strings would not catch them all.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
    std::string input;  // checked unchanged
  } cases[] = {
      {{"triangulate", "missing.xyz", "out.obj"}, "zntin: missing.xyz: no such file\n", ""},
      {{"triangulate", "bad.xyz", "out.obj"}, "zntin: bad.xyz:3: 'x' is not a number (y)\n", "bad.xyz"},
      {{"info", "cut.tin"}, "zntin: cut.tin: byte 268: the file ends inside a point record\n", "cut.tin"},
      {{"convert", "cut.tin", "out.obj"}, "zntin: cut.tin: byte 268: the file ends inside a point record\n", "cut.tin"},
      {{"check", "cut.tin"}, "zntin: cut.tin: byte 268:", "cut.tin"},
      {{"convert", "cut.mdl", "out.stl"}, "zntin: cut.mdl: cut short: the record at byte 257 runs past the end of the file",
       "cut.mdl"},
      {{"triangulate", "good.xyz", "nowhere/out.obj"}, "zntin: nowhere/out.obj: the folder nowhere does not exist\n",
       "good.xyz"},
      {{"triangulate", "good.xyz", "good.xyz"}, "zntin: good.xyz: the output is the input file (good.xyz)\n", "good.xyz"},
      {{"triangulate", "good.xyz", "./good.xyz"}, "the output is the input file", "good.xyz"},
      {{"triangulate", "good.xyz", Path("good.xyz")}, "the output is the input file", "good.xyz"},
      {{"triangulate", "good.xyz", "out.obj", "--breaklines", "missing.flt"}, "zntin: missing.flt: no such file\n",
       "good.xyz"},
      {{"triangulate", "good.xyz", "out.png"}, "a surface is written as .tin, .flt, .obj or .stl", "good.xyz"},
      {{"triangulate", "good.xyz", "out.obj", "--tolerance", "-1"}, "--tolerance must be above 0", "good.xyz"},
      {{"info", "."}, "zntin: .: is a folder\n", ""},
      {{"triangulate", "good.xyz", "out.obj", "--format", "text"}, "--format applies to .tin outputs only", "good.xyz"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> before = Entries();
    // An empty input field means there is nothing to compare: the named file is missing or is a
    // folder.
    std::string input = c.input.empty() ? "" : Read(c.input);
    ProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments[1];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Even where the expected text is only a prefix, the message must start with "zntin: " and be
    // exactly one line.
    EXPECT_EQ(run.err.rfind("zntin: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Comparing against the snapshot catches any output or temporary file left by the refusal.
    EXPECT_EQ(Entries(), before) << "something was left behind: " << c.arguments[1];
    if (!c.input.empty()) EXPECT_EQ(Read(c.input), input) << c.input;
  }
}

TEST_F(ZntinTest, AnOutputThatIsTheInputThroughALinkIsRefused) {
  Write("points.xyz", kSquarePoints);
  // link.xyz points at points.xyz, so writing it would overwrite the input; the refusal has to see
  // through the link.
  ASSERT_TRUE(MakeSymbolicLink("points.xyz", Path("link.xyz")));
  ProgramRun run = Run({"triangulate", "points.xyz", "link.xyz"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the output is the input file"), std::string::npos) << run.err;
  EXPECT_EQ(Read("points.xyz"), kSquarePoints);
}

// A run that fails after its input was read leaves the old output alone
// and no temporary file behind; one that succeeds replaces it.
TEST_F(ZntinTest, OutputsAreReplacedWholeOrNotAtAll) {
  // Three collinear points read without error but span no area. The failure comes after reading,
  // hence status 1 rather than 2.
  Write("line.xyz", "0 0 0\n1 1 1\n2 2 2\n");
  Write("points.xyz", kSquarePoints);
  Write("out.obj", "old\n");
  // The snapshot includes the old out.obj. Both runs must leave exactly these three names behind.
  std::vector<std::string> before = Entries();
  ProgramRun failed = Run({"triangulate", "line.xyz", "out.obj"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "zntin: nothing to triangulate: the 3 point(s) span no area\n");
  EXPECT_EQ(Read("out.obj"), "old\n");
  EXPECT_EQ(Entries(), before);

  // A successful run replaces out.obj with the 4-face mesh and leaves no extra file.
  ProgramRun done = Run({"triangulate", "points.xyz", "out.obj"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(ReadObj(Read("out.obj")).faces.size(), 4u);
  EXPECT_EQ(Entries(), before);
}

TEST_F(ZntinTest, AnEmptyPointFileHasNothingToTriangulate) {
  Write("empty.xyz", "");
  // A file of only a comment and a blank line counts as no points, just like an empty file.
  Write("comments.xyz", "# nothing here\n\n");
  for (const char* input : {"empty.xyz", "comments.xyz"}) {
    ProgramRun run = Run({"triangulate", input, "out.obj"});
    EXPECT_EQ(run.status, 1) << input;
    EXPECT_EQ(run.err, "zntin: no points: nothing to triangulate\n");
  }
  // Neither refused run creates out.obj.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"comments.xyz", "empty.xyz"}));
}

// The bar is drawn only on a terminal, and --quiet silences it there too.
TEST_F(ZntinTest, ProgressOnlyOnATerminal) {
  // script(1) gives the program a pseudo-terminal. Without it the terminal half of this test
  // cannot run.
  if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "script(1) (Debian bsdutils) is missing: no terminal to run on";
  std::string many;
  // 3000 points on a 60 x 50 grid (x = i % 60, y = i / 60) with z cycling through 0..6.
  for (int i = 0; i < 3000; ++i) many += std::to_string(i % 60) + " " + std::to_string(i / 60) + " " + std::to_string(i % 7) + "\n";
  Write("many.xyz", many);
  ProgramRun piped = Run({"triangulate", "many.xyz", "a.obj"});
  EXPECT_EQ(piped.status, 0);
  // With stderr not a terminal, a successful run prints nothing there, so no progress bar.
  EXPECT_EQ(piped.err, "");
  ProgramRun shown = RunProgram(kZntin, {"triangulate", "many.xyz", "b.obj"}, folder_.path(), true, 60);
  EXPECT_EQ(shown.status, 0) << shown.out;
  // Under the terminal, the progress text is looked for in out.
  EXPECT_NE(shown.out.find("100%"), std::string::npos) << shown.out;
  // The carriage return shows the bar redraws one line in place.
  EXPECT_NE(shown.out.find("\r"), std::string::npos);
  ProgramRun quiet = RunProgram(kZntin, {"triangulate", "many.xyz", "c.obj", "--quiet"}, folder_.path(), true, 60);
  EXPECT_EQ(quiet.status, 0);
  // With --quiet, not even a percent sign may reach the terminal.
  EXPECT_EQ(quiet.out.find('%'), std::string::npos) << quiet.out;
}

}  // namespace
