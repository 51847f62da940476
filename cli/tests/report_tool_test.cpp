#include "report_tool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "korvena/engine.h"

namespace korvena::cli {
namespace {

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun RunTool(std::initializer_list<std::string_view> args,
                std::string_view systemSeparator = ".") {
  const std::vector<std::string_view> list(args);
  std::ostringstream out, err;
  const int status = RunReportTool(list, out, err, systemSeparator);
  return {status, out.str(), err.str()};
}

std::string ReadFile(const std::string& name) {
  std::ifstream file(std::string(KORVENA_TEST_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(ReportTool, PrintsTheReport) {
  const ToolRun run = RunTool({"--kind", "lp", "--fs", "8000", "--f1", "1500", "--f2", "2500",
                               "--df", "500", "--att", "50", "--decimal-separator", "."});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.out, ReadFile("lowpass_hamming.txt"));
  EXPECT_EQ(run.err, "");
}

TEST(ReportTool, CrLfLineEndsAndSystemSeparator) {
  const ToolRun run = RunTool(
      {"--kind=bs", "--fs=8000", "--f1=1500", "--f2=2500", "--df=500", "--att=80", "--crlf"}, ",");
  ASSERT_EQ(run.status, kExitOk);
  std::string expected;
  std::vector<std::string> lines;
  ASSERT_TRUE(DesignFilter({FilterKind::BandStop, 8000, 1500, 2500, 500, 80}, lines, ","));
  for (const auto& line : lines) expected += line + "\r\n";
  EXPECT_EQ(run.out, expected);
  EXPECT_NE(run.out.find("  h[45] = +0,625000\r\n"), std::string::npos);
}

TEST(ReportTool, RefusedRequestPrintsEveryMessageOnStderr) {
  const ToolRun run = RunTool({"--kind", "bp", "--fs", "8000", "--f1", "3000", "--f2", "2000",
                               "--df", "3500", "--att", "50"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "Frekvenicja f1 mora biti manja od f2 !\n"
            "Frekvenicja f1 mora biti veca od df !\n"
            "Frekvenicja f2 mora biti manja od Fs/2-df!\n");
}

TEST(ReportTool, OutOfRangeFrequencyIsRefused) {
  const ToolRun run =
      RunTool({"--kind", "hp", "--fs", "0", "--f1", "1500", "--df", "500", "--att", "50"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Vrijednosti frekvencija moraju biti između 1 i 100000000 Hz !\n");
}

TEST(ReportTool, MalformedArguments) {
  const struct {
    std::vector<std::string_view> args;
    const char* problem;
  } cases[] = {
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50", "--bogus"},
       "unknown argument '--bogus'"},
      {{"--kind", "xx", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50"},
       "option --kind: 'xx' is not one of lp, hp, bp, bs"},
      {{"--kind", "lp", "--fs", "12.5", "--f1", "1500", "--df", "500", "--att", "50"},
       "option --fs: '12.5' is not a whole number between -2147483648 and 2147483647"},
      {{"--kind", "lp", "--fs", "2147483648", "--f1", "1500", "--df", "500", "--att", "50"},
       "option --fs: '2147483648' is not a whole number between -2147483648 and 2147483647"},
      {{"--kind", "lp", "--fs", "", "--f1", "1500", "--df", "500", "--att", "50"},
       "option --fs: '' is not a whole number between -2147483648 and 2147483647"},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500"}, "option --att is missing"},
      {{"--kind", "bp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50"},
       "option --f2 is missing (band kinds need it)"},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att"},
       "option --att needs a value"},
      {{"--kind", "lp", "--fs", "8000", "--fs", "8000", "--f1", "1500", "--df", "500", "--att",
        "50"},
       "option --fs given twice"},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50",
        "--decimal-separator", ""},
       "option --decimal-separator needs a character"},
      {{}, "option --kind is missing"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunReportTool(c.args, out, err, "."), kExitUsage) << c.problem;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), std::string("korvena-report: ") + c.problem + " (see --help)\n");
  }
}

TEST(ReportTool, NegativeAndSignedNumbersParse) {
  // A negative width is a whole number: the checks, not the parser, refuse it.
  EXPECT_EQ(
      RunTool({"--kind", "lp", "--fs", "+8000", "--f1", "1500", "--df", "-500", "--att", "50"})
          .status,
      kExitRefused);
}

TEST(ReportTool, Help) {
  const ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_TRUE(run.out.starts_with("usage: korvena-report --kind lp|hp|bp|bs")) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(ReportTool, FailedOutputIsReported) {
  std::ostringstream out, err;
  out.setstate(std::ios::badbit);
  const std::vector<std::string_view> args = {"--kind", "lp",   "--fs", "8000",  "--f1",
                                              "1500",   "--df", "500",  "--att", "50"};
  EXPECT_EQ(RunReportTool(args, out, err, "."), kExitOutput);
  EXPECT_EQ(err.str(), "korvena-report: the report could not be written\n");
}

}  // namespace
}  // namespace korvena::cli
