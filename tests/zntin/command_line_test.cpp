/*
 * Drives ParseCommandLine with argument vectors and checks the CommandLine it returns: the command
 * pointer, the file list, the option map, and the help and quiet flags. Accepted lines are
 * table-driven, with each case pairing its arguments with the files and options they must yield. A
 * malformed line must throw Failure with the usage-error status and a message that contains a
 * given reason. Numeric option values are kept as text by the parser and checked only when Number
 * reads them, so a bad number throws at that later call.
 */
#include <gtest/gtest.h>

#include "zntin/command_line.h"
#include "zntin/failure.h"

namespace {

using zntin::CommandLine;
using zntin::Failure;
using zntin::ParseCommandLine;

// One accepted argument vector, the files it must give in order, and the option map it must give;
// a flag without a value maps to an empty string.
struct GoodCase {
  std::vector<std::string> arguments;
  std::vector<std::string> files;
  std::map<std::string, std::string> options;
};

TEST(ZntinCommandLine, OptionsStandAnywhereInEitherSpelling) {
  const GoodCase cases[] = {
      {{"triangulate", "a.xyz", "b.tin", "--tolerance", "0.5"}, {"a.xyz", "b.tin"}, {{"tolerance", "0.5"}}},
      {{"triangulate", "--tolerance=0.5", "a.xyz", "b.tin"}, {"a.xyz", "b.tin"}, {{"tolerance", "0.5"}}},
      {{"--tolerance", "0.5", "triangulate", "a.xyz", "b.tin"}, {"a.xyz", "b.tin"}, {{"tolerance", "0.5"}}},
      {{"triangulate", "a.xyz", "--keep-frame", "b.tin", "--breaklines", "l.flt"},
       {"a.xyz", "b.tin"},
       {{"keep-frame", ""}, {"breaklines", "l.flt"}}},
      // A value that looks like an option is still the value.
      {{"contour", "a.tin", "c.geojson", "--level", "-5"}, {"a.tin", "c.geojson"}, {{"level", "-5"}}},
      // After "--" everything is a file, even "-x".
      {{"convert", "--", "-in.stl", "-out.obj"}, {"-in.stl", "-out.obj"}, {}},
      {{"info", "--json", "-"}, {"-"}, {{"json", ""}}},
  };
  // Some cases start with an option rather than the command, so the arguments[0] printed on
  // failure is not always the command word.
  for (const GoodCase& c : cases) {
    CommandLine line = ParseCommandLine(c.arguments);
    // A null command would mean the command word was not picked out from among the options and
    // files.
    ASSERT_NE(line.command, nullptr);
    EXPECT_EQ(line.files, c.files) << c.arguments[0];
    EXPECT_EQ(line.options, c.options) << c.arguments[0];
    EXPECT_FALSE(line.help);
  }
}

TEST(ZntinCommandLine, HelpAndQuiet) {
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  // A top-level --help sets help without naming a command, so command stays null.
  EXPECT_EQ(ParseCommandLine({"--help"}).command, nullptr);
  CommandLine commandHelp = ParseCommandLine({"triangulate", "--help"});
  EXPECT_TRUE(commandHelp.help);
  ASSERT_NE(commandHelp.command, nullptr);
  EXPECT_STREQ(commandHelp.command->name, "triangulate");
  // Help needs no files and takes precedence over missing ones.
  EXPECT_TRUE(ParseCommandLine({"render", "-h"}).help);
  // --quiet after the files and -q before the command both set quiet, so its position does not
  // matter.
  EXPECT_TRUE(ParseCommandLine({"info", "x.tin", "--quiet"}).quiet);
  EXPECT_TRUE(ParseCommandLine({"-q", "info", "x.tin"}).quiet);
}

TEST(ZntinCommandLine, MalformedLinesAreUsageErrorsSayingWhy) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"frobnicate", "a"}, "unknown command 'frobnicate'"},
      {{"info"}, "info: missing file arguments"},
      {{"info", "a", "b"}, "info: too many file arguments"},
      {{"triangulate", "a", "b", "--tolerance"}, "--tolerance wants a value"},
      {{"info", "a", "--tolerance=1"}, "info has no option --tolerance"},
      {{"info", "a", "--json=yes"}, "--json takes no value"},
      {{"info", "a", "--colour-me"}, "unknown option --colour-me"},
      {{"info", "a", "-x"}, "unknown option '-x'"},
      {{"--json"}, "no command given"},
  };
  // The reason is matched as a substring, so the message may carry more text around it.
  for (const auto& [arguments, reason] : cases) {
    try {
      ParseCommandLine(arguments);
      // Reached only if ParseCommandLine returns instead of throwing.
      ADD_FAILURE() << "accepted: " << arguments[0];
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.status(), zntin::kUsageError);
      EXPECT_NE(std::string(failure.what()).find(reason), std::string::npos) << failure.what();
    }
  }
}

TEST(ZntinCommandLine, NumbersAreCheckedWhenRead) {
  CommandLine line = ParseCommandLine({"triangulate", "a", "b", "--tolerance", "2.5e-3"});
  EXPECT_DOUBLE_EQ(*line.Number("tolerance"), 2.5e-3);
  // An option that was never given yields an empty optional rather than a throw.
  EXPECT_FALSE(line.Number("breaklines").has_value());
  // Each bad value still gets through ParseCommandLine, and only Number throws; nan and inf are
  // refused even though they are valid floating text, and so is an empty value after '='.
  for (const char* bad : {"abc", "1.5x", "", "nan", "inf"}) {
    CommandLine wrong = ParseCommandLine({"triangulate", "a", "b", std::string("--tolerance=") + bad});
    EXPECT_THROW(wrong.Number("tolerance"), Failure) << bad;
  }
}

}  // namespace
