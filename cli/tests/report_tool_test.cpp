/*
 * Runs RunReportTool inside the test process on lists of arguments and checks its exit status,
 * output and messages against reference files, literal text or the results of the engine's own
 * functions. RunTool gives a run a TestOutput for its output and a string stream for its messages,
 * and returns copies of both in a ToolRun. LowPassWith and With build argument lists of string
 * views, so a string made at run time has to outlive the call that reads it. TestFolder holds the
 * files some tests write, for as long as the object lives. Many tests are tables of cases walked
 * by one loop.
 */
#include "report_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/engine.h"
#include "korvena/export.h"
#include "reference.h"

namespace korvena::cli {
namespace {

// Collects what the tool prints; fails every write after `accepted` of them
// with the reason "disk full".
class TestOutput final : public ByteOutput {
 public:
  // With the default of SIZE_MAX no write fails in practice; 0 makes the very first one fail, and
  // 1 lets one through.
  explicit TestOutput(std::size_t accepted = SIZE_MAX) : accepted_(accepted) {}
  // A refused write is counted but its bytes are not kept. After a failed run, writes equals
  // accepted_ + 1 if the tool stopped at its first failure and is larger if it went on.
  bool Write(std::string_view bytes) override {
    ++writes;
    if (writes > accepted_) return false;
    text += bytes;
    return true;
  }
  // The tool appends this to its "cannot write" message, which lets a test see that the reason
  // came from the output it was given.
  std::string Failure() const override { return "disk full"; }

  // Holds the accepted writes joined in order, so a comparison does not depend on how the tool
  // splits its output into writes.
  std::string text;
  std::size_t writes = 0;

 private:
  std::size_t accepted_;
};

// Owns its strings, because the output object and the stream they are taken from end with RunTool.
struct ToolRun {
  int status;
  std::string out, err;
};

// The separator defaults to "." so that expected figures do not depend on the regional settings of
// the machine. No progress is passed, so the steps are announced to nobody, and the output does
// not count as a terminal, which lets a PDF through.
ToolRun RunTool(const std::vector<std::string_view>& args, std::string_view systemSeparator = ".") {
  TestOutput out;
  std::ostringstream err;
  const int status = RunReportTool(args, out, err, systemSeparator);
  return {status, out.text, err.str()};
}

// Binary mode keeps the line ends as they are stored. A file that cannot be opened gives an empty
// string instead of an error, so the comparison with the tool's output is what fails.
std::string ReadFile(const std::string& name) {
  std::ifstream file(std::string(KORVENA_TEST_DATA) + "/reports/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// A valid low-pass request followed by more arguments.
std::vector<std::string_view> LowPassWith(std::initializer_list<std::string_view> more) {
  // The views of the request point at literals and last for the whole program. Those in more are
  // copied as views only, so a std::string passed here must live until the tool has run.
  std::vector<std::string_view> args = {"--kind", "lp",   "--fs", "8000",  "--f1",
                                        "1500",   "--df", "500",  "--att", "50"};
  // The additions come after a complete request, so an option in them that the request already has
  // would be refused as given twice.
  args.insert(args.end(), more);
  return args;
}

// A low-pass has no use for f2, and giving one leaves the report unchanged: the keep-even test
// below compares a run without it to the same reference file.
TEST(ReportTool, PrintsTheReport) {
  const ToolRun run = RunTool({"--kind", "lp", "--fs", "8000", "--f1", "1500", "--f2", "2500",
                               "--df", "500", "--att", "50", "--decimal-separator", "."});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.out, ReadFile("lowpass_hamming.txt"));
  EXPECT_EQ(run.err, "");
}

// Kept even, the listing has the formula's N with the centre value twice;
// without the option an even N from the formula gets one more coefficient.
TEST(ReportTool, KeepEvenPrintsTheFormulasCount) {
  // The band-stop's formula gives 92, kept by --keep-even and raised to 93 without it. The
  // low-pass row has an odd count of 53 from the start, so the option changes nothing and the
  // ordinary reference file still applies.
  const struct {
    std::vector<std::string_view> args;
    const char* file;
  } cases[] = {
      {{"--kind", "bs", "--fs", "8000", "--f1", "1500", "--f2", "2500", "--df", "500", "--att",
        "80", "--keep-even"},
       "bandstop_kaiser_keep_even.txt"},
      {{"--kind", "bs", "--fs", "8000", "--f1", "1500", "--f2", "2500", "--df", "500", "--att",
        "80"},
       "bandstop_kaiser.txt"},
      {{"--kind", "hp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "30",
        "--keep-even"},
       "highpass_hanning_keep_even.txt"},
      {{"--kind", "hp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "30"},
       "highpass_hanning.txt"},
      {LowPassWith({"--keep-even"}), "lowpass_hamming.txt"},
  };
  for (const auto& c : cases) {
    // The whole output is compared, so the window's name, the count and each coefficient must
    // match to the last printed digit.
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, kExitOk) << c.file;
    EXPECT_EQ(run.out, ReadFile(c.file)) << c.file;
  }
}

// --meet prints the report of the shortest design that attains the request,
// its window and N in the head; a request no design can attain is refused.
TEST(ReportTool, MeetPrintsTheShortestPassingDesign) {
  // The table's Hamming design with 53 taps reaches only 51.6 dB, so a request for 53 dB cannot be
  // met by the table alone and the search has to find something else.
  const ToolRun met = RunTool(
      {"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "53", "--meet"});
  // The message of the failed run is printed with the assertion, and the checks of the text below
  // are skipped when there is no report to look at.
  ASSERT_EQ(met.status, kExitOk) << met.err;
  EXPECT_NE(met.out.find("  Slabljenje : 53 dB\n"), std::string::npos);
  // The Kaiser window with its shape tuned: as many taps as Hamming's 51.6 dB.
  EXPECT_NE(met.out.find("  Prozorska funckija: Kaizer, beta = 4.854\n  Broj koeficijenata: 53\n"),
            std::string::npos);
  // The taps are numbered from 0, so a listing of 53 ends at h[52]. Finding that line and not
  // h[53] shows that the listing has the count stated in the head.
  EXPECT_NE(met.out.find("  h[52] = "), std::string::npos);
  EXPECT_EQ(met.out.find("  h[53] = "), std::string::npos);
  // With a window named, that window alone.
  const ToolRun hamming = RunTool({"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500",
                                   "--att", "53", "--meet", "--window", "hamming"});
  // Held to Hamming, the search must lengthen the filter from 53 to 57 taps, where the free search
  // kept 53 by changing the shape of the Kaiser window.
  EXPECT_NE(hamming.out.find("  Prozorska funckija: Hammingova\n  Broj koeficijenata: 57\n"),
            std::string::npos);

  // A high-pass whose pass band would start above fs/2 is refused by the
  // checks before any search.
  const ToolRun refused = RunTool(
      {"--kind", "hp", "--fs", "8000", "--f1", "3900", "--df", "500", "--att", "50", "--meet"});
  // The limit is fs/2 - df = 4000 - 500 = 3500 Hz and f1 is 3900. The arguments themselves are
  // well formed, so the status is kExitRefused and not kExitUsage.
  EXPECT_EQ(refused.status, kExitRefused);
  EXPECT_EQ(refused.out, "");
  // The messages of ValidateInputs are printed as they are, without the "korvena-report: " in
  // front that the tool's other messages have.
  EXPECT_EQ(refused.err, "Frekvenicja f1 mora biti manja od (fs/2)-df !\n");

  // Options that contradict each other are found while parsing, before any request is checked.
  // That is why this message has both the prefix and the pointer to --help.
  EXPECT_EQ(RunTool(LowPassWith({"--meet", "--keep-even"})).err,
            "korvena-report: options --keep-even and --meet exclude each other (see --help)\n");
}

// The export formats come out of the tool as the engine writes them, "." as
// separator whatever the system's; --format report is the report.
// --window names the window: the table's with the table's N, made odd, or
// the Kaiser window with its shape and N from Kaiser's formulas, or a shape
// of the user's; auto is no option at all.
TEST(ReportTool, WindowsByName) {
  // All rows ask for 50 dB with a relative transition of 500 / 8000 = 0.0625. In the Kaiser rows N
  // stays 49 whatever the shape: 46.9 rounds up to 47, so N is 48 and is made odd. Naming a beta
  // changes the window's shape and not its length.
  const struct {
    std::vector<std::string_view> args;
    // Passed as the system's separator, it serves both ways: with "," the tool reads "7,25" as a
    // number and prints it back as 7,250. With "." the same kind of value is refused, as a row of
    // a later test shows.
    const char* separator;
    const char* head;  // the window and count lines
  } cases[] = {
      {LowPassWith({"--window", "hanning"}), ".",
       "  Prozorska funckija: Hanningova\n  Broj koeficijenata: 51\n"},
      {LowPassWith({"--window", "blackman"}), ".",
       "  Prozorska funckija: Blackman\n  Broj koeficijenata: 89\n"},
      // 50 dB: beta = 0.5842 * 29^0.4 + 0.07886 * 29 = 4.5337; N - 1 >=
      // 42.05 / (2.285 * 2 pi * 0.0625) = 46.9.
      {LowPassWith({"--window", "kaiser"}), ".",
       "  Prozorska funckija: Kaizer, beta = 4.534\n  Broj koeficijenata: 49\n"},
      {LowPassWith({"--window", "kaiser", "--beta", "7,25"}), ",",
       "  Prozorska funckija: Kaizer, beta = 7,250\n  Broj koeficijenata: 49\n"},
      {LowPassWith({"--window", "kaiser", "--beta", "0"}), ".",
       "  Prozorska funckija: Kaizer, beta = 0.000\n  Broj koeficijenata: 49\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args, c.separator);
    ASSERT_EQ(run.status, kExitOk) << run.err;
    // Only the two lines of the head are looked for. A failure prints the first 400 characters of
    // the report, enough to show the head without the long listing.
    EXPECT_NE(run.out.find(c.head), std::string::npos) << run.out.substr(0, 400);
  }
  // The two runs are compared with each other and not with a file, so this holds whatever the
  // default design is.
  EXPECT_EQ(RunTool(LowPassWith({"--window", "auto"})).out, RunTool(LowPassWith({})).out);
  // Above the table's bound, auto prints the table's design with a warning.
  const ToolRun above =
      RunTool({"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "95"});
  // The run succeeds although the design falls short, because nobody asked for the attenuation to
  // be attained. The shortfall is a warning on err and leaves the report on out complete.
  EXPECT_EQ(above.status, kExitOk);
  EXPECT_NE(above.out.find("  Prozorska funckija: Pravougaona\n"), std::string::npos);
  // The 90 comes from the last entry of the window table and the request is for 95 dB. The text is
  // compared whole, so any further message would fail the test as well.
  EXPECT_EQ(above.err,
            "korvena-report: warning: the window table has no window for more than 90 dB and "
            "gives the rectangular one, which does not attain it; --window kaiser or --meet gives "
            "a design that does\n");
  // With --meet the table is not what chooses the window, so WarnBeyondTheTable stays silent for
  // the same 95 dB.
  EXPECT_EQ(RunTool({"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "95",
                     "--meet"})
                .err,
            "");
}

// Builds each expected file by calling the engine with the same request and compares it with what
// the tool prints. It therefore checks how the tool turns options into an order, and not whether
// the content of a format is right.
TEST(ReportTool, ExportFormats) {
  // The same numbers as in LowPassWith. F2 is 0 because that is what the tool fills in when --f2
  // is not given; another value here could make the expected files differ.
  const DesignRequest request{FilterKind::LowPass, 8000, 1500, 0, 500, 50};
  // The request passes the checks and has a count that fits, so there is a plan to take out of the
  // optional.
  const DesignPlan plan = *PlanDesign(request);
  const struct {
    const char* name;
    // Both C headers go by the name "c" on the command line, and --float chooses between them, so
    // the name alone cannot tell the rows apart.
    bool floats;
    ExportFormat format;
  } cases[] = {
      {"c", false, ExportFormat::C},
      {"c", true, ExportFormat::CFloat},
      {"q15", false, ExportFormat::Q15},
      {"q31", false, ExportFormat::Q31},
      {"csv", false, ExportFormat::Csv},
      {"json", false, ExportFormat::Json},
      {"octave", false, ExportFormat::Octave},
      {"coe", false, ExportFormat::Coe},
      {"mif", false, ExportFormat::Mif},
      {"vhdl", false, ExportFormat::Vhdl},
      {"memh", false, ExportFormat::Memh},
      {"vhdl-fir", false, ExportFormat::VhdlFir},
      {"verilog-fir", false, ExportFormat::VerilogFir},
      {"vhdl-fir-bench", false, ExportFormat::VhdlFirBench},
      {"verilog-fir-bench", false, ExportFormat::VerilogFirBench},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> args = LowPassWith({"--format", c.name});
    if (c.floats) args.push_back("--float");
    // The system's separator is a comma on purpose: a format that picked it up would differ from
    // the expected text, which is built without any separator.
    const ToolRun run = RunTool(args, ",");
    ASSERT_EQ(run.status, kExitOk) << run.err;
    // The figures the formats state, as the tool measures them, and the
    // integers in the format's own word.
    const auto word = StoresIntegers(c.format) ? std::optional(DefaultWord(c.format, request, plan))
                                               : std::nullopt;
    // Formats without integers have no word, and a default-made one fills the argument for them.
    // ExportMeasures decides from the format and the word what has to be measured.
    const auto figures =
        SummariseDesign(request, plan, ExportMeasures(c.format, word.value_or(WordFormat{})));
    // The figures are dereferenced below, so the test must stop here if the design could not be
    // measured.
    ASSERT_TRUE(figures);
    LineCollector lines;
    // A null pointer stands for no figures, passed for the formats that state none. The word is
    // likewise empty for the formats without integers.
    WriteExport(c.format, request, plan,
                ExportFormatOf(c.format).statesFigures ? &*figures : nullptr, lines, word);
    std::string expected;
    // The collector keeps the lines without their ends, so the "\n" that the tool writes when
    // --crlf is absent is added here.
    for (const std::string& line : lines.lines) expected += line + '\n';
    EXPECT_EQ(run.out, expected) << c.name;
  }
  // The separator goes back to "." for the report, which does follow the system's and whose
  // reference file is written with a point.
  EXPECT_EQ(RunTool(LowPassWith({"--format", "report"}), ".").out, ReadFile("lowpass_hamming.txt"));
}

// The FPGA core's options, and the formats they go with; the design's name
// as every language its files are read in takes it.
TEST(ReportTool, CoreOptionsAndTheNameRule) {
  // The tail shared by several messages. It names the outputs that have input and output words:
  // the four core formats and the filter run in integers.
  const std::string cores =
      "vhdl-fir, verilog-fir, vhdl-fir-bench or verilog-fir-bench, or --filter with --bits";
  const std::string named =
      "option --name needs --format c, q15, q31, coe, mif, vhdl, memh, vhdl-fir, verilog-fir, "
      "vhdl-fir-bench or verilog-fir-bench, which name the design";
  // Starts with the closing quote, so a row supplies the text up to and including the refused
  // value: "option --output-bits: '0x10" followed by this.
  const std::string whole = "' is not a whole number between -2147483648 and 2147483647";
  // Input words and coefficients may have 2 to 32 bits and output words 2 to 64, so 1, 33 and 65
  // each lie one step outside. The reserved words are matched without regard to case where the
  // language ignores it: "Signal" is refused for VHDL, whose word is signal.
  const struct {
    std::vector<std::string_view> args;
    std::string problem;
  } cases[] = {
      {LowPassWith({"--input-bits", "12"}), "option --input-bits needs --format " + cores},
      {LowPassWith({"--format", "coe", "--input-bits", "12"}),
       "option --input-bits needs --format " + cores},
      {LowPassWith({"--format", "memh", "--output-bits", "20"}),
       "option --output-bits needs --format " + cores},
      {LowPassWith({"--format", "vhdl-fir", "--input-bits", "1"}),
       "option --input-bits: '1' is not from 2 to 32"},
      {LowPassWith({"--format", "verilog-fir", "--input-bits", "33"}),
       "option --input-bits: '33' is not from 2 to 32"},
      {LowPassWith({"--format", "vhdl-fir-bench", "--output-bits", "65"}),
       "option --output-bits: '65' is not from 2 to 64"},
      {LowPassWith({"--format", "verilog-fir-bench", "--output-bits", "0x10"}),
       "option --output-bits: '0x10" + whole},
      {LowPassWith({"--format", "vhdl-fir", "--bits", "33"}),
       "option --bits: '33' is not from 2 to 32"},
      {LowPassWith({"--format", "verilog-fir", "--float"}), "option --float needs --format c"},
      {LowPassWith({"--name", "hum"}), named},
      {LowPassWith({"--format", "csv", "--name", "hum"}), named},
      {LowPassWith({"--format", "korvena", "--name", "hum"}), named},
      {LowPassWith({"--format", "c", "--name", "2nd_hum"}),
       "option --name: '2nd_hum' is not an identifier: a letter first, then letters, digits and "
       "single underscores, not ending in one"},
      {LowPassWith({"--format", "c", "--name", "hum__50"}),
       "option --name: 'hum__50' is not an identifier: a letter first, then letters, digits and "
       "single underscores, not ending in one"},
      {LowPassWith({"--format", "vhdl-fir", "--name", "Signal"}),
       "option --name: 'Signal' is a reserved word of VHDL"},
      {LowPassWith({"--format", "verilog-fir", "--name", "logic"}),
       "option --name: 'logic' is a keyword of Verilog or SystemVerilog"},
      {LowPassWith({"--format", "q15", "--name", "template"}),
       "option --name: 'template' is a keyword of C or C++"},
      {LowPassWith({"--format", "vhdl-fir", "--name", "clk"}),
       "option --name: 'clk' is a name the generated files use themselves"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, kExitUsage) << c.problem;
    // A usage error is found before any design is made, so not even the start of a file may reach
    // the output.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "korvena-report: " + c.problem + " (see --help)\n");
  }
}

// --filter writes a signal to a file and nothing else; its integers' words
// need --bits.
TEST(ReportTool, FilterOptions) {
  // Gives both files, so a row's own addition is the only thing wrong with it. Neither file needs
  // to exist: ParseOptions refuses the line before the tool opens anything.
  const auto filtering = [](std::initializer_list<std::string_view> more) {
    std::vector<std::string_view> args = LowPassWith({"--filter", "in.wav", "--output", "out.wav"});
    args.insert(args.end(), more);
    return args;
  };
  // The last row has no request at all. A filter run may leave the request out only when --taps
  // supplies the coefficients, and without them the first missing option is reported as usual.
  const struct {
    std::vector<std::string_view> args;
    std::string problem;
  } cases[] = {
      {LowPassWith({"--align"}), "option --align needs --filter"},
      {LowPassWith({"--filter", "in.wav"}), "option --filter needs --output, the file to write"},
      {LowPassWith({"--filter", ""}), "option --filter needs a file name"},
      {filtering({"--format", "csv"}), "options --filter and --format exclude each other"},
      {filtering({"--summary"}), "options --filter and --summary exclude each other"},
      {filtering({"--response"}), "options --filter and --response exclude each other"},
      {filtering({"--working"}), "options --filter and --working exclude each other"},
      {filtering({"--crlf"}), "option --crlf: --filter writes samples, not a report"},
      {filtering({"--scale", "none"}),
       "option --scale with --filter needs --bits, the filter in integers"},
      {filtering({"--input-bits", "12"}),
       "option --input-bits needs --format vhdl-fir, verilog-fir, vhdl-fir-bench or "
       "verilog-fir-bench, or --filter with --bits"},
      {filtering({"--bits", "33"}), "option --bits: '33' is not from 2 to 32"},
      {filtering({"--bits", "12", "--output-bits", "65"}),
       "option --output-bits: '65' is not from 2 to 64"},
      {filtering({"--name", "hum"}),
       "option --name needs --format c, q15, q31, coe, mif, vhdl, memh, vhdl-fir, verilog-fir, "
       "vhdl-fir-bench or verilog-fir-bench, which name the design"},
      {{"--filter", "in.wav", "--output", "out.wav"}, "option --kind is missing"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, kExitUsage) << c.problem;
    EXPECT_EQ(run.err, "korvena-report: " + c.problem + " (see --help)\n");
  }
}

// --name names the C header's guard, count and array, and the VHDL package;
// a core of no use is refused with the reason.
TEST(ReportTool, NamedExportsAndRefusedCores) {
  // The name mixes cases to show both uses of it: the macros take it in capitals, as in
  // HUM_50HZ_TAPS, while the array keeps it as hum_50Hz.
  const ToolRun header = RunTool(LowPassWith({"--format", "q15", "--name", "hum_50Hz"}));
  ASSERT_EQ(header.status, kExitOk) << header.err;
  // Each text starts with a line end and most also finish with one, so they match whole lines and
  // not a part of a longer one. The count is 54 for a design of 53 taps because the Q15 header
  // puts a zero in front of an odd number of them.
  for (const char* line :
       {"\n#ifndef HUM_50HZ_H\n#define HUM_50HZ_H\n", "\n#define HUM_50HZ_TAPS 54\n",
        "\nstatic const q15_t hum_50Hz[HUM_50HZ_TAPS] = {\n", "\n#endif /* HUM_50HZ_H */\n"}) {
    EXPECT_NE(header.out.find(line), std::string::npos) << line;
  }
  // The package states 53, the design's own count: the zero in front belongs to the Q15 header and
  // not to this format.
  const ToolRun package = RunTool(LowPassWith({"--format", "vhdl", "--name", "hum"}));
  for (const char* line :
       {"\npackage hum is\n", "\n  constant HUM_COUNT : positive := 53;\n",
        "\n  constant HUM_COEFFICIENTS : hum_array := (\n", "\nend package hum;\n"}) {
    EXPECT_NE(package.out.find(line), std::string::npos) << line;
  }
  // Every tap of the narrow low-pass rounds to 0 in two bits unscaled.
  const ToolRun zero =
      RunTool({"--kind", "lp", "--fs", "8000", "--f1", "100", "--df", "500", "--att", "50",
               "--format", "vhdl-fir", "--bits", "2", "--scale", "none"});
  // The largest tap is the centre one, 2 * 350 / 8000 = 0.0875 for a cut-off at 100 + 500 / 2 =
  // 350 Hz. Two bits without scaling have steps of 0.5, and whatever lies below 0.25 rounds to 0.
  // The options are valid, so this is a refusal of the design and not a usage error.
  EXPECT_EQ(zero.status, kExitRefused);
  EXPECT_EQ(zero.out, "");
  EXPECT_EQ(zero.err,
            "korvena-report: Svi koeficijenti su u riječi od 2 bita nula: jezgro bi uvijek davalo "
            "0. Uzmite dužu riječ ili skaliranje 2^k.\n");
  const ToolRun tooLong = RunTool({"--kind", "lp", "--fs", "100000", "--f1", "1500", "--df", "1",
                                   "--att", "50", "--format", "verilog-fir-bench"});
  // Hamming's formula gives 3.3 * 100000 / 1 + 1 = 330001 taps, about ten times what a core may
  // have. The limit of 32768 taps goes with 16384 multipliers, one for each pair of equal taps.
  EXPECT_EQ(tooLong.status, kExitRefused);
  EXPECT_EQ(tooLong.err,
            "korvena-report: FIR jezgro se pravi za najviše 32768 koeficijenata (16384 množača); "
            "ovaj dizajn ih ima 330001.\n");
}

// The summary states the attenuation after quantising beside the design's.
TEST(ReportTool, SummaryAfterQuantising) {
  const ToolRun q15 = RunTool({"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500",
                               "--att", "90", "--summary", "--format", "q15"});
  // Falling short is no failure here either: without --meet the summary is printed with kExitOk
  // and carries the warning as its last line.
  ASSERT_EQ(q15.status, kExitOk) << q15.err;
  // The first figure is the design's in doubles and the one in brackets that of its 16-bit
  // integers. Both are below 90 dB, but rounding costs far more than the window does.
  EXPECT_NE(q15.out.find("Postignuto slabljenje: 89.6 dB (Q15: 73.9 dB)\n"), std::string::npos)
      << q15.out;
  // Q15 keeps the Kaiser design 16 dB short of what was asked.
  EXPECT_TRUE(q15.out.ends_with("Filtar ne postiže traženo slabljenje !\n")) << q15.out;

  // A word for FPGA tools: its figure, and the fewest bits that attain the
  // request, with the same scaling; integers that fall short are warned of.
  const std::vector<std::string_view> bandStop = {"--kind", "bs",   "--fs",     "8000", "--f1",
                                                  "1500",   "--f2", "2500",     "--df", "500",
                                                  "--att",  "80",   "--summary"};
  const auto with = [&](std::initializer_list<std::string_view> more) {
    std::vector<std::string_view> args = bandStop;
    args.insert(args.end(), more);
    return args;
  };
  // In the first row no word is named, so the format's default of 16 bits applies, labelled Q15.
  // It reaches 76.6 dB of 80, and 17 bits would do. In the second row 20 bits pass and the warning
  // is gone. In the third the search adds two taps, and 16 bits then reach 80.2 dB. The delay is
  // half of N - 1: 92 / 2 = 46 samples, and 46 / 8000 s = 5.750 ms.
  const struct {
    std::vector<std::string_view> args;
    const char* out;
  } cases[] = {
      {with({"--format", "coe"}),
       "Prozorska funkcija: Kaizer\n"
       "Broj koeficijenata: 93\n"
       "Traženo slabljenje: 80 dB\n"
       "Postignuto slabljenje: 89.7 dB (Q15: 76.6 dB)\n"
       "Najmanja dužina riječi: 17 bita\n"
       "Valovitost propusnog opsega: 0.000 dB\n"
       "Kašnjenje: 46 uzoraka (5.750 ms)\n"
       "Cijeli brojevi ne postižu traženo slabljenje !\n"},
      {with({"--format", "mif", "--bits", "20", "--scale", "none"}),
       "Prozorska funkcija: Kaizer\n"
       "Broj koeficijenata: 93\n"
       "Traženo slabljenje: 80 dB\n"
       "Postignuto slabljenje: 89.7 dB (20 bita: 90.2 dB)\n"
       "Najmanja dužina riječi: 17 bita\n"
       "Valovitost propusnog opsega: 0.000 dB\n"
       "Kašnjenje: 46 uzoraka (5.750 ms)\n"},
      // The shortest design whose 16-bit integers attain 80 dB.
      {with({"--format", "coe", "--meet"}),
       "Prozorska funkcija: Kaizer\n"
       "Broj koeficijenata: 95\n"
       "Traženo slabljenje: 80 dB\n"
       "Postignuto slabljenje: 89.2 dB (Q15: 80.2 dB)\n"
       "Najmanja dužina riječi: 16 bita\n"
       "Valovitost propusnog opsega: 0.000 dB\n"
       "Kašnjenje: 47 uzoraka (5.875 ms)\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, kExitOk) << run.err;
    // The text is compared whole, so a warning that should not be there fails the row just as a
    // missing one does.
    EXPECT_EQ(run.out, c.out);
  }
  // No design of 12-bit integers attains it: the refusal names the fewest
  // bits that can.
  const ToolRun refused = RunTool(with({"--format", "vhdl", "--bits", "12", "--meet"}));
  // With --meet an attenuation out of reach is a refusal, unlike the warning of the rows above,
  // and no file is started.
  EXPECT_EQ(refused.status, kExitRefused);
  EXPECT_EQ(refused.out, "");
  // The engine's sentence is printed as it comes, without the tool's prefix: SayRefusal adds none
  // when a request is not met.
  EXPECT_EQ(refused.err,
            "S 12 bita traženo slabljenje nije dostižno; potrebno je najmanje 16 bita.\n");
  // The rectangular window needs 237311 taps in doubles: searching each word
  // length would take minutes, and the bits named are an estimate.
  const ToolRun estimated =
      RunTool({"--kind", "lp", "--fs", "1000", "--f1", "300", "--df", "50", "--att", "96",
               "--window", "rectangular", "--meet", "--format", "mif"});
  // No --bits is given, so the search works with the 16 bits that the message names. The word of
  // 29 bits is offered as enough, and the sentence leaves open that fewer may do.
  EXPECT_EQ(estimated.status, kExitRefused);
  EXPECT_EQ(estimated.out, "");
  EXPECT_EQ(estimated.err,
            "S 16 bita traženo slabljenje nije dostižno; dostižno je sa 29 bita, a možda i s "
            "manje.\n");
}

// --output replaces its file only once all of it is written; a file it cannot
// write keeps what it held, and nothing is left beside it.
TEST(ReportTool, OutputReplacesTheFileWhole) {
  // The process number in the name keeps test programs that run at the same time out of each
  // other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("korvena-output-" + std::to_string(::getpid()));
  // An earlier process with the same number may have left a folder behind, and its files would
  // upset the count of entries at the end.
  std::filesystem::remove_all(folder);
  // Makes the parent folder too. The name taken.h belongs to a folder, which gives the tool a
  // target that it cannot replace with a file.
  std::filesystem::create_directories(folder / "taken.h");
  const std::string file = (folder / "filter.h").string();
  {
    // The inner block ends the stream, so the old text is on disk before the tool runs.
    std::ofstream old(file);
    old << "old\n";
  }
  // A named string and not a temporary, because the argument list holds only a view of it. The "="
  // form of the option is used here, the two-argument form further down.
  const std::string writeTo = "--output=" + file;
  const ToolRun written = RunTool(LowPassWith({"--format", "c", writeTo}));
  EXPECT_EQ(written.status, kExitOk) << written.err;
  // With --output the text goes to the file alone, and nothing is printed beside it.
  EXPECT_EQ(written.out, "");
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // The start and the end are checked, so both leftover old text and a file cut short would be
  // noticed.
  EXPECT_TRUE(text.starts_with("/*\n * FIR filtar")) << text;
  EXPECT_TRUE(text.ends_with("#endif /* KORVENA_FIR_H */\n"));

  // A folder where the file should be, and a missing folder: refused with the
  // system's reason.
  const std::string taken = (folder / "taken.h").string();
  const ToolRun refused = RunTool(LowPassWith({"--output", taken}));
  // A target that cannot be written has its own status, apart from a refused request or malformed
  // arguments, so a script can tell a disk problem from a design problem.
  EXPECT_EQ(refused.status, kExitOutput);
  EXPECT_EQ(refused.err, "korvena-report: cannot write " + taken + ": Is a directory\n");
  // The temporary string lives until the end of the whole expression, which includes the run, so
  // the view in the argument list stays valid.
  const ToolRun nowhere = RunTool(LowPassWith({"--output", (folder / "no" / "f.h").string()}));
  EXPECT_EQ(nowhere.status, kExitOutput);
  EXPECT_EQ(nowhere.err, "korvena-report: cannot write " + (folder / "no" / "f.h").string() +
                             ": No such file or directory\n");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  // Counted after one successful and two failed runs, so a temporary left by any of them would
  // show. The missing folder must not have been created either.
  EXPECT_EQ(entries, 2u);  // filter.h and taken.h, no temporary left
  std::filesystem::remove_all(folder);
}

// Each option is written with "=" here, the other spelling the parser takes. The comma is given
// only as the system's separator, without --decimal-separator.
TEST(ReportTool, CrLfLineEndsAndSystemSeparator) {
  const ToolRun run = RunTool(
      {"--kind=bs", "--fs=8000", "--f1=1500", "--f2=2500", "--df=500", "--att=80", "--crlf"}, ",");
  ASSERT_EQ(run.status, kExitOk);
  std::string expected;
  std::vector<std::string> lines;
  // The engine is asked directly for the same design with a comma. Its lines have no ends, and the
  // loop below adds the two characters that --crlf asks for.
  ASSERT_TRUE(DesignFilter({FilterKind::BandStop, 8000, 1500, 2500, 500, 80}, lines, ","));
  for (const auto& line : lines) expected += line + "\r\n";
  EXPECT_EQ(run.out, expected);
  // A check by hand beside the engine's text: of 93 taps h[46] is the centre one, and for the
  // band-stop it is 1 - 2 * (2750 - 1250) / 8000 = 0.625, with the cut-offs half of df outside f1
  // and f2.
  EXPECT_NE(run.out.find("  h[46] = +0,625000\r\n"), std::string::npos);
}

// The numbers break three rules at once: 3000 is not below 2000, 3000 is not above 3500, and 2000
// is not below 4000 - 3500 = 500. All three messages must appear, in the order in which the checks
// are made.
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

// An fs of 0 is a whole number, so the parser accepts it and the checks refuse it. The status is
// therefore that of a refused request.
TEST(ReportTool, OutOfRangeFrequencyIsRefused) {
  const ToolRun run =
      RunTool({"--kind", "hp", "--fs", "0", "--f1", "1500", "--df", "500", "--att", "50"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.out, "");
  // The rules still run: with fs 0 no f1 lies below fs/2 - df.
  EXPECT_EQ(run.err,
            "Vrijednosti frekvencija moraju biti između 1 i 100000000 Hz !\n"
            "Frekvenicja f1 mora biti manja od (fs/2)-df !\n");
}

// Each row must fail inside ParseOptions. The files named in some of them, f.korvena and h.csv, do
// not exist and are never opened, so a check moved to after the reading would change the message.
TEST(ReportTool, MalformedArguments) {
  // Some rows lie just past a limit: 2147483648 is one more than a 32-bit integer holds, 201 dB is
  // one above the highest request and 50.001 a thousandth above the largest beta. Others are near
  // misses in form: "+-8000" has two signs, ".5" lacks the digit before the point and "5." the one
  // after it.
  const struct {
    std::vector<std::string_view> args;
    const char* problem;
  } cases[] = {
      {LowPassWith({"--bogus"}), "unknown argument '--bogus'"},
      {{"--kind", "xx", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50"},
       "option --kind: 'xx' is not one of lp, hp, bp, bs"},
      {{"--kind", "lp", "--fs", "12.5", "--f1", "1500", "--df", "500", "--att", "50"},
       "option --fs: '12.5' is not a whole number between -2147483648 and 2147483647"},
      {{"--kind", "lp", "--fs", "2147483648", "--f1", "1500", "--df", "500", "--att", "50"},
       "option --fs: '2147483648' is not a whole number between -2147483648 and 2147483647"},
      {{"--kind", "lp", "--fs", "+-8000", "--f1", "1500", "--df", "500", "--att", "50"},
       "option --fs: '+-8000' is not a whole number between -2147483648 and 2147483647"},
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
      // Flags given twice are refused like values given twice.
      {LowPassWith({"--crlf", "--crlf"}), "option --crlf given twice"},
      {{"--help", "-h"}, "option --help given twice"},
      // The separator is one character that cannot be read as part of a number.
      {LowPassWith({"--decimal-separator", ""}),
       "option --decimal-separator needs exactly one character, not ''"},
      {LowPassWith({"--decimal-separator", ".."}),
       "option --decimal-separator needs exactly one character, not '..'"},
      {LowPassWith({"--decimal-separator=5"}),
       "option --decimal-separator: '5' would read as part of the number"},
      {LowPassWith({"--decimal-separator", "-"}),
       "option --decimal-separator: '-' would read as part of the number"},
      {LowPassWith({"--decimal-separator", "\n"}),
       "option --decimal-separator: a line end or control character cannot be used"},
      {LowPassWith({"--decimal-separator", "\u2028"}),
       "option --decimal-separator: a line end or control character cannot be used"},
      {LowPassWith({"--decimal-separator", "\xc3"}),
       "option --decimal-separator: the value is not valid UTF-8"},
      {LowPassWith({"--decimal-separator", "\xc0\xae"}),  // an overlong "."
       "option --decimal-separator: the value is not valid UTF-8"},
      {{}, "option --kind is missing"},
      {LowPassWith({"--summary", "--response"}),
       "options --response and --summary exclude each other"},
      {LowPassWith({"--summary=yes"}), "option --summary takes no value"},
      {LowPassWith({"--format", "docx"}),
       "option --format: 'docx' is not one of report, c, q15, q31, csv, json, octave, coe, mif, "
       "vhdl, memh, vhdl-fir, verilog-fir, vhdl-fir-bench, verilog-fir-bench, korvena, html, pdf"},
      {LowPassWith({"--float"}), "option --float needs --format c"},
      {LowPassWith({"--format", "q15", "--float"}), "option --float needs --format c"},
      {LowPassWith({"--format", "csv", "--decimal-separator", ","}),
       "option --decimal-separator is for the report, --filter and the lab report (html, pdf); the "
       "other formats use \".\""},
      {LowPassWith({"--format", "html", "--float"}), "option --float needs --format c"},
      {LowPassWith({"--format", "html", "--bits", "12"}),
       "option --bits needs --format coe, mif, vhdl, memh, vhdl-fir, verilog-fir, vhdl-fir-bench, "
       "verilog-fir-bench or korvena"},
      {LowPassWith({"--format", "html", "--scale", "none"}),
       "option --scale needs an integer format (q15, q31, coe, mif, vhdl, memh, vhdl-fir, "
       "verilog-fir, vhdl-fir-bench, verilog-fir-bench) or korvena"},
      {LowPassWith({"--format", "pdf", "--crlf"}),
       "option --crlf: --format pdf writes a binary file, not lines"},
      {LowPassWith({"--format", "json", "--response"}),
       "options --response and --format exclude each other"},
      {LowPassWith({"--format", "c", "--summary"}),
       "option --summary takes an integer format only (q15, q31, coe, mif, vhdl, memh, vhdl-fir, "
       "verilog-fir, vhdl-fir-bench, verilog-fir-bench)"},
      // Word lengths and scalings, and the formats they go with.
      {LowPassWith({"--bits", "12"}),
       "option --bits needs --format coe, mif, vhdl, memh, vhdl-fir, verilog-fir, vhdl-fir-bench, "
       "verilog-fir-bench or korvena"},
      {LowPassWith({"--format", "q15", "--bits", "12"}),
       "option --bits needs --format coe, mif, vhdl, memh, vhdl-fir, verilog-fir, vhdl-fir-bench, "
       "verilog-fir-bench or korvena"},
      {LowPassWith({"--format", "coe", "--bits", "33"}), "option --bits: '33' is not from 2 to 32"},
      {LowPassWith({"--format", "mif", "--bits", "1"}), "option --bits: '1' is not from 2 to 32"},
      {LowPassWith({"--format", "vhdl", "--bits", "1x"}),
       "option --bits: '1x' is not a whole number between -2147483648 and 2147483647"},
      {LowPassWith({"--format", "memh", "--scale", "pow3"}),
       "option --scale: 'pow3' is not one of none, pow2"},
      {LowPassWith({"--format", "csv", "--scale", "none"}),
       "option --scale needs an integer format (q15, q31, coe, mif, vhdl, memh, vhdl-fir, "
       "verilog-fir, vhdl-fir-bench, verilog-fir-bench) or korvena"},
      {LowPassWith({"--scale", "pow2"}),
       "option --scale needs an integer format (q15, q31, coe, mif, vhdl, memh, vhdl-fir, "
       "verilog-fir, vhdl-fir-bench, verilog-fir-bench) or korvena"},
      {LowPassWith({"--output="}), "option --output needs a file name"},
      // Windows and shapes, and what makes no sense with them.
      {LowPassWith({"--window", "kaizer"}),
       "option --window: 'kaizer' is not one of auto, rectangular, hanning, hamming, blackman, "
       "kaiser"},
      {LowPassWith({"--beta", "5"}), "option --beta needs --window kaiser"},
      {LowPassWith({"--window", "hamming", "--beta", "5"}), "option --beta needs --window kaiser"},
      {LowPassWith({"--window", "kaiser", "--beta", "50.001"}),
       "option --beta: '50.001' is not a number from 0 to 50 with at most three decimals"},
      {LowPassWith({"--window", "kaiser", "--beta", "5.6534"}),
       "option --beta: '5.6534' is not a number from 0 to 50 with at most three decimals"},
      {LowPassWith({"--window", "kaiser", "--beta", "-1"}),
       "option --beta: '-1' is not a number from 0 to 50 with at most three decimals"},
      {LowPassWith({"--window", "kaiser", "--beta", ".5"}),
       "option --beta: '.5' is not a number from 0 to 50 with at most three decimals"},
      {LowPassWith({"--window", "kaiser", "--beta", "5."}),
       "option --beta: '5.' is not a number from 0 to 50 with at most three decimals"},
      {LowPassWith({"--window", "hanning", "--keep-even"}),
       "option --keep-even is for the table's window (--window auto)"},
      {LowPassWith({"--meet", "--keep-even"}), "options --keep-even and --meet exclude each other"},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "201"},
       "option --att: '201' is above 200 dB"},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "0"},
       "option --att: '0' is not from 1 to 200 dB"},
      {{"--kind", "hp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att=-5"},
       "option --att: '-5' is not from 1 to 200 dB"},
      {{"--design", "f.korvena", "--kind", "lp"},
       "option --kind cannot be given with --design, whose file states it"},
      {{"--design", "f.korvena", "--att", "50"},
       "option --att cannot be given with --design, whose file states it"},
      {{"--design", "f.korvena", "--f2", "2500"},
       "option --f2 cannot be given with --design, whose file states it"},
      {{"--design", "f.korvena", "--window", "kaiser"},
       "option --window cannot be given with --design, whose file states it"},
      {{"--design", "f.korvena", "--keep-even"},
       "option --keep-even cannot be given with --design, whose file states it"},
      {{"--design", "f.korvena", "--meet"},
       "option --meet cannot be given with --design, whose file states it"},
      {{"--design", ""}, "option --design needs a file name"},
      {LowPassWith({"--taps", "h.csv"}),
       "option --taps needs --summary, --response, --format or --filter"},
      {LowPassWith({"--taps", "h.csv", "--meet", "--summary"}),
       "option --meet designs taps: --taps measures the ones given"},
      {LowPassWith({"--taps", "h.csv", "--format", "korvena"}),
       "option --taps: --format korvena records a design, not taps given"},
      {LowPassWith({"--format", "csv", "--bits", "12"}),
       "option --bits needs --format coe, mif, vhdl, memh, vhdl-fir, verilog-fir, vhdl-fir-bench, "
       "verilog-fir-bench or korvena"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, kExitUsage) << c.problem;
    EXPECT_EQ(run.out, "");
    // The problem is a plain character pointer here, so one side has to be made a std::string
    // before the parts can be joined.
    EXPECT_EQ(run.err, std::string("korvena-report: ") + c.problem + " (see --help)\n");
  }
}

// Each option with an argument it cannot take, alone on the line: the
// argument's problem is found before anything is missing.
TEST(ReportTool, EveryOptionRefusesAMalformedArgument) {
  // Used in the same way as in the test of the core options: the row ends with the refused value
  // and this text begins with the quote that closes it.
  const std::string whole = "' is not a whole number between -2147483648 and 2147483647";
  // No row has a complete request. If the parser looked for missing options first, the rows would
  // report --kind or another required option instead of the malformed value.
  const struct {
    std::vector<std::string_view> args;
    std::string problem;
  } cases[] = {
      {{"--kind", "LP"}, "option --kind: 'LP' is not one of lp, hp, bp, bs"},
      {{"--fs", "8e3"}, "option --fs: '8e3" + whole},
      {{"--f1", "1500Hz"}, "option --f1: '1500Hz" + whole},
      {{"--f2", "0x10"}, "option --f2: '0x10" + whole},
      {{"--df", " 500"}, "option --df: ' 500" + whole},
      {{"--att=-2147483649"}, "option --att: '-2147483649" + whole},
      {{"--window", "Hamming"},
       "option --window: 'Hamming' is not one of auto, rectangular, hanning, hamming, blackman, "
       "kaiser"},
      {{"--beta", "5,5"},
       "option --beta: '5,5' is not a number from 0 to 50 with at most three decimals"},
      {{"--keep-even=no"}, "option --keep-even takes no value"},
      {{"--meet="}, "option --meet takes no value"},
      {{"--design="}, "option --design needs a file name"},
      {{"--taps", ""}, "option --taps needs a file name"},
      {{"--format", "C"},
       "option --format: 'C' is not one of report, c, q15, q31, csv, json, octave, coe, mif, "
       "vhdl, memh, vhdl-fir, verilog-fir, vhdl-fir-bench, verilog-fir-bench, korvena, html, pdf"},
      // The float header has no name of its own in the table of formats.
      {{"--format", ""},
       "option --format: '' is not one of report, c, q15, q31, csv, json, octave, coe, mif, "
       "vhdl, memh, vhdl-fir, verilog-fir, vhdl-fir-bench, verilog-fir-bench, korvena, html, pdf"},
      {{"--float=1"}, "option --float takes no value"},
      {{"--bits", "16.0"}, "option --bits: '16.0" + whole},
      {{"--scale", "auto"}, "option --scale: 'auto' is not one of none, pow2"},
      {{"--decimal-separator", ",,"},
       "option --decimal-separator needs exactly one character, not ',,'"},
      {{"--crlf=yes"}, "option --crlf takes no value"},
      {{"--response=csv"}, "option --response takes no value"},
      {{"--summary="}, "option --summary takes no value"},
      {{"--output", ""}, "option --output needs a file name"},
      {{"--help=all"}, "option --help takes no value"},
      {{"--output"}, "option --output needs a value"},
      {{"--window"}, "option --window needs a value"},
      // Only "--" options take "=value"; anything else is one unknown word.
      {{"-h=1"}, "unknown argument '-h=1'"},
      {{"--fs8000"}, "unknown argument '--fs8000'"},
      {{"--bogus=1"}, "unknown argument '--bogus=1'"},
      {{"report.txt"}, "unknown argument 'report.txt'"},
      {{"-f"}, "unknown argument '-f'"},
      // The value of an option is the next argument, whatever it looks like.
      {{"--fs", "--f1", "1500"}, "option --fs: '--f1" + whole},
      {{"--taps", "h.txt", "--taps=h.txt"}, "option --taps given twice"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, kExitUsage) << c.problem;
    EXPECT_EQ(run.out, "");
    // One message and no more: the parser stops at the first problem, so the text is compared as a
    // whole.
    EXPECT_EQ(run.err, "korvena-report: " + c.problem + " (see --help)\n");
  }
}

// The options given together that cannot be, and the options missing; where
// several problems meet, the one reported is the first in the order the
// checks are made (the later rows show it).
TEST(ReportTool, OptionsTogetherAndMissing) {
  // The rows with several problems fix the order of the checks. A beta without its window comes
  // before an attenuation of 0, and an attenuation of 300 comes before a stray --float. Moving a
  // check inside the parser can therefore fail a row although every combination is still refused.
  const struct {
    std::vector<std::string_view> args;
    const char* problem;
  } cases[] = {
      {LowPassWith({"--working", "--summary"}),
       "options --working and --summary exclude each other"},
      {LowPassWith({"--working", "--format", "c"}),
       "options --working and --format exclude each other"},
      {LowPassWith({"--taps", "h.csv", "--working"}),
       "option --working works out a design, not taps given"},
      {LowPassWith({"--taps", "h.csv", "--format", "pdf"}),
       "option --taps: the lab report works out a design, not taps given"},
      {LowPassWith({"--taps", "h.csv", "--window", "hanning", "--summary"}),
       "option --window designs taps: --taps measures the ones given"},
      {LowPassWith({"--taps", "h.csv", "--window", "kaiser", "--beta", "5", "--summary"}),
       "option --window designs taps: --taps measures the ones given"},
      {LowPassWith({"--taps", "h.csv", "--keep-even", "--summary"}),
       "option --keep-even designs taps: --taps measures the ones given"},
      {{"--design", "f.korvena", "--fs", "8000"},
       "option --fs cannot be given with --design, whose file states it"},
      {{"--design", "f.korvena", "--f1", "1500"},
       "option --f1 cannot be given with --design, whose file states it"},
      {{"--design", "f.korvena", "--df", "500"},
       "option --df cannot be given with --design, whose file states it"},
      {{"--design", "f.korvena", "--window", "kaiser", "--beta", "5"},
       "option --window cannot be given with --design, whose file states it"},
      {{"--kind", "lp", "--f1", "1500", "--df", "500", "--att", "50"}, "option --fs is missing"},
      {{"--kind", "lp", "--fs", "8000", "--df", "500", "--att", "50"}, "option --f1 is missing"},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--att", "50"}, "option --df is missing"},
      {{"--kind", "bs"}, "option --fs is missing"},
      {{"--att", "50", "--df", "500", "--f1", "1500", "--fs", "8000"}, "option --kind is missing"},
      // The first of several problems.
      {LowPassWith({"--response", "--format", "csv", "--summary"}),
       "options --response and --summary exclude each other"},
      {LowPassWith({"--keep-even", "--window", "hanning", "--meet"}),
       "options --keep-even and --meet exclude each other"},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "0", "--beta", "5"},
       "option --beta needs --window kaiser"},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "300", "--float"},
       "option --att: '300' is above 200 dB"},
      {LowPassWith({"--format", "json", "--response", "--float"}),
       "option --float needs --format c"},
      {LowPassWith({"--format", "c", "--float", "--response", "--decimal-separator", ","}),
       "option --decimal-separator is for the report, --filter and the lab report (html, pdf); the "
       "other formats use \".\""},
      {LowPassWith({"--format", "csv", "--response", "--bits", "12"}),
       "options --response and --format exclude each other"},
      {LowPassWith({"--format", "c", "--summary", "--bits", "12"}),
       "option --summary takes an integer format only (q15, q31, coe, mif, vhdl, memh, vhdl-fir, "
       "verilog-fir, vhdl-fir-bench, verilog-fir-bench)"},
      {LowPassWith({"--format", "csv", "--bits", "12", "--scale", "none"}),
       "option --bits needs --format coe, mif, vhdl, memh, vhdl-fir, verilog-fir, vhdl-fir-bench, "
       "verilog-fir-bench or korvena"},
      {LowPassWith({"--format", "csv", "--scale", "none", "--taps", "h.csv", "--meet"}),
       "option --scale needs an integer format (q15, q31, coe, mif, vhdl, memh, vhdl-fir, "
       "verilog-fir, vhdl-fir-bench, verilog-fir-bench) or korvena"},
      {LowPassWith({"--format", "korvena", "--taps", "h.csv", "--beta", "5"}),
       "option --beta needs --window kaiser"},
      {LowPassWith({"--format", "korvena", "--taps", "h.csv", "--keep-even"}),
       "option --keep-even designs taps: --taps measures the ones given"},
      {{"--design", "f.korvena", "--taps", "h.csv", "--kind", "lp"},
       "option --taps needs --summary, --response, --format or --filter"},
      {{"--design", "f.korvena", "--taps", "h.csv", "--meet", "--summary"},
       "option --meet designs taps: --taps measures the ones given"},
      {{"--kind", "lp", "--att", "50", "--design", "f.korvena"},
       "option --kind cannot be given with --design, whose file states it"},
      // "auto" and "report" are the defaults: given, they are as if not given.
      {LowPassWith({"--window", "auto", "--beta", "5"}), "option --beta needs --window kaiser"},
      {LowPassWith({"--format", "report", "--float"}), "option --float needs --format c"},
  };
  // The files named in the rows do not exist. A message about a file that cannot be read would
  // mean that the tool went past the options.
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, kExitUsage) << c.problem;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("korvena-report: ") + c.problem + " (see --help)\n");
  }
}

// "auto" and "report" given, and --help, pass the checks of what goes
// together; the help still refuses a malformed argument.
TEST(ReportTool, DefaultsAndHelpPassTheChecks) {
  // Help skips the rules about combinations, so --summary with --response passes, but each
  // argument is still parsed: "xx" is refused although --help comes before it. The design file of
  // the third row is not opened, because the help is written before any request is read.
  const struct {
    std::vector<std::string_view> args;
    int status;
  } cases[] = {
      {LowPassWith({"--window", "auto", "--keep-even", "--format", "report"}), kExitOk},
      {LowPassWith({"--format", "report", "--decimal-separator", ",", "--response"}), kExitOk},
      {{"--design", "f.korvena", "--window", "auto", "--format", "report", "--help"}, kExitOk},
      {{"--summary", "--response", "--float", "--help"}, kExitOk},
      {{"--help", "--kind", "xx"}, kExitUsage},
  };
  for (const auto& c : cases) {
    // Only the status is compared. The number of arguments labels a failed row, as the rows have
    // no name.
    EXPECT_EQ(RunTool(c.args).status, c.status) << c.args.size();
  }
}

TEST(ReportTool, AnySingleCharacterSeparates) {
  // One character may take several bytes: the second and third are two bytes each in UTF-8. The
  // rule counts characters, and the bytes are written to the report as they were given.
  for (const std::string_view separator : {",", "\u066b", "\u00b7", " "}) {
    const ToolRun run = RunTool(LowPassWith({"--decimal-separator", separator}));
    ASSERT_EQ(run.status, kExitOk) << run.err;
    // The centre of 53 taps is h[26], and its value is 2 * 1750 / 8000 = 0.4375, with the cut-off
    // halfway between 1500 and 2000 Hz.
    EXPECT_NE(run.out.find("  h[26] = +0" + std::string(separator) + "437500\n"),
              std::string::npos);
  }
}

// One leading plus sign is accepted, as in "+8000". A parser that refused either number would end
// with kExitUsage, so the status tells the two stages apart.
TEST(ReportTool, NegativeAndSignedNumbersParse) {
  // A negative width is a whole number: the checks, not the parser, refuse it.
  EXPECT_EQ(
      RunTool({"--kind", "lp", "--fs", "+8000", "--f1", "1500", "--df", "-500", "--att", "50"})
          .status,
      kExitRefused);
}

// Help that was asked for is output and not an error: it goes to out with kExitOk, and nothing is
// required beside the option.
TEST(ReportTool, Help) {
  const ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_TRUE(run.out.starts_with("usage: korvena-report --kind lp|hp|bp|bs")) << run.out;
  EXPECT_EQ(run.err, "");
}

// Every failed write ends the tool with exit 3 and the reason, the help
// included; a report stops at the first failed write instead of computing the
// rest of its lines.
TEST(ReportTool, FailedOutputIsReportedWithItsReason) {
  // The first three rows fail at once, which covers the help, the report and the summary. They go
  // through different code: the help is written in one piece, the others through the line buffer
  // that Write sets up.
  const struct {
    std::vector<std::string_view> args;
    std::size_t accepted;  // writes that succeed before the failing one
  } cases[] = {
      {{"--help"}, 0},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50"}, 0},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50", "--summary"},
       0},
      // Kaiser, N 571000000: about 14 GB of report, of which one 64 KiB write
      // succeeds and one fails.
      {{"--kind", "lp", "--fs", "100000000", "--f1", "1500", "--df", "1", "--att", "80"}, 1},
  };
  for (const auto& c : cases) {
    // Made by hand instead of through RunTool, because the test needs an output that fails and
    // wants to count its writes afterwards.
    TestOutput out(c.accepted);
    std::ostringstream err;
    EXPECT_EQ(RunReportTool(c.args, out, err, "."), kExitOutput) << c.args.size();
    EXPECT_EQ(err.str(), "korvena-report: cannot write the output: disk full\n");
    // One write more than were accepted is the failing one. A higher number would mean that the
    // tool kept writing after it, and in the last row it would also keep computing for a very long
    // time.
    EXPECT_EQ(out.writes, c.accepted + 1) << c.args.size();
  }
}

// The summary keeps "." whatever the regional settings or --decimal-separator
// say, and warns when the design falls short of the request.
TEST(ReportTool, SummaryOfTheWorkedDesigns) {
  // The delay is (N - 1) / 2 samples: 26 for 53 taps, and 45.5 for the 92 taps kept even, which at
  // 8000 Hz is 5.6875 ms, printed as 5.688. The noun follows the number, "uzorka" after 44 and
  // 45.5 and "uzoraka" after 46. Kaiser's beta is stated where the search tuned it and not where
  // the table chose the window.
  const struct {
    std::vector<std::string_view> args;
    const char* out;
  } cases[] = {
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50", "--summary"},
       "Prozorska funkcija: Hammingova\n"
       "Broj koeficijenata: 53\n"
       "Traženo slabljenje: 50 dB\n"
       "Postignuto slabljenje: 51.6 dB (izvještaj, 6 decimala: 51.5 dB)\n"
       "Valovitost propusnog opsega: 0.021 dB\n"
       "Kašnjenje: 26 uzoraka (3.250 ms)\n"},
      {{"--kind", "bp", "--fs", "8000", "--f1", "1500", "--f2", "2500", "--df", "500", "--att",
        "60", "--summary", "--decimal-separator", ","},
       "Prozorska funkcija: Blackman\n"
       "Broj koeficijenata: 89\n"
       "Traženo slabljenje: 60 dB\n"
       "Postignuto slabljenje: 73.5 dB (izvještaj, 6 decimala: 73.6 dB)\n"
       "Valovitost propusnog opsega: 0.002 dB\n"
       "Kašnjenje: 44 uzorka (5.500 ms)\n"},
      // Kept even, the band-stop has no centre tap of its own: the pass band
      // dies at fs/2.
      {{"--kind", "bs", "--fs", "8000", "--f1", "1500", "--f2", "2500", "--df", "500", "--att",
        "80", "--summary", "--crlf", "--keep-even"},
       "Prozorska funkcija: Kaizer\r\n"
       "Broj koeficijenata: 92\r\n"
       "Traženo slabljenje: 80 dB\r\n"
       "Postignuto slabljenje: 2.5 dB (izvještaj, 6 decimala: 2.5 dB)\r\n"
       "Valovitost propusnog opsega: 6.021 dB\r\n"
       "Kašnjenje: 45.5 uzorka (5.688 ms)\r\n"
       "Filtar ne postiže traženo slabljenje !\r\n"},
      {{"--kind", "bs", "--fs", "8000", "--f1", "1500", "--f2", "2500", "--df", "500", "--att",
        "80", "--summary"},
       "Prozorska funkcija: Kaizer\n"
       "Broj koeficijenata: 93\n"
       "Traženo slabljenje: 80 dB\n"
       "Postignuto slabljenje: 89.7 dB (izvještaj, 6 decimala: 89.2 dB)\n"
       "Valovitost propusnog opsega: 0.000 dB\n"
       "Kašnjenje: 46 uzoraka (5.750 ms)\n"},
      {{"--kind", "hp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "30", "--summary"},
       "Prozorska funkcija: Hanningova\n"
       "Broj koeficijenata: 51\n"
       "Traženo slabljenje: 30 dB\n"
       "Postignuto slabljenje: 43.9 dB (izvještaj, 6 decimala: 43.9 dB)\n"
       "Valovitost propusnog opsega: 0.055 dB\n"
       "Kašnjenje: 25 uzoraka (3.125 ms)\n"},
      // Hamming N 53 reaches 51.6 dB of 53; N 57 reaches 55.2.
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "53", "--summary"},
       "Prozorska funkcija: Hammingova\n"
       "Broj koeficijenata: 53\n"
       "Traženo slabljenje: 53 dB\n"
       "Postignuto slabljenje: 51.6 dB (izvještaj, 6 decimala: 51.5 dB)\n"
       "Valovitost propusnog opsega: 0.021 dB\n"
       "Kašnjenje: 26 uzoraka (3.250 ms)\n"
       "Filtar ne postiže traženo slabljenje !\n"},
      {{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "53", "--summary",
        "--meet"},
       "Prozorska funkcija: Kaizer, beta = 4.854\n"
       "Broj koeficijenata: 53\n"
       "Traženo slabljenje: 53 dB\n"
       "Postignuto slabljenje: 54.0 dB (izvještaj, 6 decimala: 54.0 dB)\n"
       "Valovitost propusnog opsega: 0.020 dB\n"
       "Kašnjenje: 26 uzoraka (3.250 ms)\n"},
  };
  for (const auto& c : cases) {
    // The system's separator is a comma in every row, while the expected figures all have a point.
    const ToolRun run = RunTool(c.args, ",");
    EXPECT_EQ(run.status, kExitOk) << c.out;
    EXPECT_EQ(run.out, c.out);
    // A design that falls short says so in the summary itself, so err stays empty even for the
    // rows that end with the warning.
    EXPECT_EQ(run.err, "");
  }
}

// Every row of the CSV is a grid frequency and the response there in dB.
TEST(ReportTool, ResponseIsCsvFromZeroToHalfFs) {
  // The comma as the system's separator is the hard case for a CSV file: used in a number it would
  // split the number into two columns.
  const ToolRun run = RunTool(
      {"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50", "--response"},
      ",");
  ASSERT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.err, "");
  const DesignRequest request{FilterKind::LowPass, 8000, 1500, 0, 500, 50};
  // The same design made directly, so the response can be worked out from its taps without going
  // through the tool.
  const std::vector<double> h = DesignCoefficients(request, *PlanDesign(request));
  std::istringstream csv(run.out);
  std::string line;
  ASSERT_TRUE(std::getline(csv, line));
  EXPECT_EQ(line, "frequency_hz,magnitude_db");
  std::vector<std::string> frequencies;
  while (std::getline(csv, line)) {
    const auto comma = line.find(',');
    ASSERT_NE(comma, std::string::npos) << line;
    // A second comma in a row would mean that a decimal comma got into a number.
    ASSERT_EQ(line.find(',', comma + 1), std::string::npos) << line;
    frequencies.push_back(line.substr(0, comma));
    const double hz = std::stod(frequencies.back());
    const double db = std::stod(line.substr(comma + 1));
    // The frequency is divided by fs because MagnitudeAt takes it as a fraction of the sampling
    // frequency. The tolerance leaves room for the decimals that the printed value drops.
    EXPECT_NEAR(db, MagnitudeDb(MagnitudeAt(h, hz / 8000)), 1e-5) << line;
  }
  // 4096 points give 4096 / 2 + 1 = 2049 frequencies, with both ends included.
  ASSERT_EQ(frequencies.size(), 2049u);  // an FFT of 4096 points: 8000 / 4096 Hz apart
  EXPECT_EQ(frequencies[0], "0");
  // The step is 8000 / 4096 = 1.953125 Hz, printed without rounding. Row 1024 then falls on 2000
  // Hz, and the last one, 2048, on fs/2 = 4000 Hz.
  EXPECT_EQ(frequencies[1], "1.953125");
  EXPECT_EQ(frequencies[1024], "2000");
  EXPECT_EQ(frequencies.back(), "4000");
}

// The summary needs the response measured, and this design has far more taps than the 2097152
// allowed. The same request without --summary is accepted and starts writing its report, as the
// test of failed writes shows.
TEST(ReportTool, ResponseOfTooLongADesignIsRefused) {
  // Kaiser, N 571000000.
  const ToolRun run = RunTool({"--kind", "lp", "--fs", "100000000", "--f1", "1500", "--df", "1",
                               "--att", "80", "--summary"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "korvena-report: the response is measured for at most 2097152 coefficients\n");
}

// A folder of its own for a test's files, removed with it.
class TestFolder {
 public:
  // The test's name and the process number together make the folder unique among the tests of this
  // program and among programs running side by side.
  explicit TestFolder(std::string_view name)
      : path_(std::filesystem::temp_directory_path() /
              ("korvena-" + std::string(name) + "-" + std::to_string(::getpid()))) {
    // Clears what a process with the same number may have left, so each test starts with an empty
    // folder.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // Runs also when an ASSERT macro ends the test early, since that is an ordinary return from the
  // function.
  ~TestFolder() { std::filesystem::remove_all(path_); }
  // Not copyable, as the first copy to end would remove the folder while the other still uses it.
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The path of a file in it, written with text when given.
  std::string File(std::string_view name, std::optional<std::string_view> text = std::nullopt) {
    std::string file = (path_ / name).string();
    // Without text only the path is made and no file, which is how the tests name a file for the
    // tool to write or one that must be missing. An empty text is different and creates an empty
    // file.
    if (text) {
      // Binary mode keeps "\r\n" and "\n" as given. The stream ends with this block, so the
      // content is complete before the path is returned.
      std::ofstream out(file, std::ios::binary);
      out << *text;
    }
    // Returned by value. Callers that put it into an argument list keep it in a variable, as the
    // list holds only views.
    return file;
  }

 private:
  std::filesystem::path path_;
};

// Takes the list by value and returns the extended copy, so the caller's base request can be used
// again for the next run.
std::vector<std::string_view> With(std::vector<std::string_view> args,
                                   std::initializer_list<std::string_view> more) {
  args.insert(args.end(), more);
  return args;
}

// Written with --format korvena and read with --design, a design gives the
// same report, summary, response and exports, byte for byte; the word of
// --bits and --scale it records applies to the integer formats.
TEST(ReportTool, DesignFileGivesTheSameOutputs) {
  TestFolder folder("design-file");
  const std::vector<std::string_view> lowPass = {"--kind", "lp",   "--fs", "8000",  "--f1",
                                                 "1500",   "--df", "500",  "--att", "50"};
  // The outputs asked for once from the options and once from the file. The empty list is the
  // plain report, and the separator row shows that options of the output still apply to a design
  // read from a file.
  const std::vector<std::string_view> doubles[] = {
      {},
      {"--summary"},
      {"--response"},
      {"--format", "c"},
      {"--format", "c", "--float"},
      {"--format", "q15"},
      {"--format", "q31"},
      {"--format", "csv"},
      {"--format", "json"},
      {"--format", "octave"},
      {"--format", "coe"},
      {"--format", "mif"},
      {"--format", "vhdl"},
      {"--format", "memh"},
      {"--format", "korvena"},
      {"--format", "q15", "--summary"},
      {"--decimal-separator", ","},
  };
  // The "even" row has a df of 250 because the formula then gives 3.3 * 8000 / 250 + 1 = 106.6,
  // cut to the even 106. With a df of 500 it gives 53, and --keep-even would have nothing to keep.
  const struct {
    const char* name;
    std::vector<std::string_view> design;  // the request and its options
    // With --meet and an integer format the direct run looks for a design whose integers attain
    // the request, while the file holds the one found for doubles. The two may rightly differ, so
    // those pairs are skipped.
    bool integersDiffer;                   // --meet searches anew for an integer format
  } cases[] = {
      {"lowpass", lowPass, false},
      {"bandpass",
       {"--kind", "bp", "--fs", "8000", "--f1", "1500", "--f2", "2500", "--df", "500", "--att",
        "60"},
       false},
      {"bandstop",
       {"--kind", "bs", "--fs", "8000", "--f1", "1500", "--f2", "2500", "--df", "500", "--att",
        "80"},
       false},
      {"highpass",
       {"--kind", "hp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "30"},
       false},
      {"even",
       {"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "250", "--att", "50",
        "--keep-even"},
       false},
      {"kaiser", With(lowPass, {"--window", "kaiser"}), false},
      {"kaiser-beta", With(lowPass, {"--window", "kaiser", "--beta", "3.25"}), false},
      {"blackman", With(lowPass, {"--window", "blackman"}), false},
      {"meet", With(lowPass, {"--meet"}), true},
  };
  for (const auto& c : cases) {
    const std::string file = folder.File(std::string(c.name) + ".korvena");
    // The file is written by the tool itself, so the test covers both directions, and the reading
    // runs below all use this one file.
    const ToolRun written = RunTool(With(c.design, {"--format", "korvena", "--output", file}));
    ASSERT_EQ(written.status, kExitOk) << c.name << written.err;
    for (const auto& output : doubles) {
      // The size is tested before the elements are touched, since the report's list is empty. The
      // format's name is looked up before its result is dereferenced, for names that the table
      // does not have.
      const bool integers = output.size() > 1 && output[0] == "--format" &&
                            ExportFormatNamed(output[1]) &&
                            StoresIntegers(*ExportFormatNamed(output[1]));
      if (c.integersDiffer && integers) continue;
      auto args = c.design;
      args.insert(args.end(), output.begin(), output.end());
      const ToolRun direct = RunTool(args);
      // The view of the file's path stays valid because the string lives for the whole pass of the
      // outer loop.
      std::vector<std::string_view> fromFile = {"--design", file};
      fromFile.insert(fromFile.end(), output.begin(), output.end());
      const ToolRun read = RunTool(fromFile);
      ASSERT_EQ(read.status, kExitOk) << c.name << " " << read.err;
      EXPECT_EQ(read.out, direct.out) << c.name << " " << (output.empty() ? "report" : output[0]);
      // Two runs that both printed nothing would compare as equal, so the output must also have
      // content.
      EXPECT_FALSE(read.out.empty());
    }
  }

  // A word of 12 bits unscaled, recorded: the file's word for coe, mif, vhdl
  // and memh, and --bits or --scale over either half of it.
  const std::string twelve = folder.File("twelve.korvena");
  // Checked at once, because every row below reads this file and would otherwise fail with a
  // message that hides the cause.
  ASSERT_EQ(RunTool(With(lowPass, {"--format", "korvena", "--bits", "12", "--scale", "none",
                                   "--output", twelve}))
                .status,
            kExitOk);
  // Each pair states on the left in full what the file and the options on the right should add up
  // to. With --bits 9 the scaling "none" still comes from the file, and with --scale pow2 the 12
  // bits do. The q15 row shows that a format with a fixed word ignores the recorded one.
  const struct {
    std::vector<std::string_view> direct, fromFile;
  } words[] = {
      {{"--format", "coe", "--bits", "12", "--scale", "none"}, {"--format", "coe"}},
      {{"--format", "mif", "--bits", "12", "--scale", "none"}, {"--format", "mif"}},
      {{"--format", "vhdl", "--bits", "12", "--scale", "none"}, {"--format", "vhdl"}},
      {{"--format", "memh", "--bits", "12", "--scale", "none"}, {"--format", "memh"}},
      {{"--format", "coe", "--bits", "12", "--scale", "none", "--summary"},
       {"--format", "coe", "--summary"}},
      {{"--format", "korvena", "--bits", "12", "--scale", "none"}, {"--format", "korvena"}},
      {{"--format", "coe", "--bits", "9", "--scale", "none"}, {"--format", "coe", "--bits", "9"}},
      {{"--format", "coe", "--bits", "12", "--scale", "pow2"},
       {"--format", "coe", "--scale", "pow2"}},
      {{"--format", "korvena", "--bits", "9", "--scale", "none"},
       {"--format", "korvena", "--bits", "9"}},
      {{"--format", "q15"}, {"--format", "q15"}},
  };
  for (const auto& w : words) {
    auto direct = lowPass;
    direct.insert(direct.end(), w.direct.begin(), w.direct.end());
    std::vector<std::string_view> fromFile = {"--design", twelve};
    fromFile.insert(fromFile.end(), w.fromFile.begin(), w.fromFile.end());
    const ToolRun expected = RunTool(direct);
    const ToolRun read = RunTool(fromFile);
    ASSERT_EQ(expected.status, kExitOk) << expected.err;
    EXPECT_EQ(read.status, kExitOk) << read.err;
    // The label is the format's name, the second argument of each row, and the number of
    // arguments, as several rows share a format.
    EXPECT_EQ(read.out, expected.out) << w.direct[1] << " " << w.direct.size();
  }
}

// A design file the reader refuses ends the tool with its message; the
// reader's messages themselves are the engine's tests'.
TEST(ReportTool, RefusedDesignFileExitsWithTheReadersMessage) {
  TestFolder folder("refused-design");
  // Valid JSON with the right format name but no version, so the message must come from the
  // reader's check of the fields and not from the opening or the parsing.
  const std::string wrong = folder.File("wrong.korvena", R"({"format": "korvena-design"})");
  const ToolRun run = RunTool({"--design", wrong, "--summary"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.out, "");
  // A problem with the content is printed under the file's name on a line of its own. A file that
  // cannot be read has the other form, "cannot read" with the system's reason, as below.
  EXPECT_EQ(run.err, "korvena-report: " + wrong + ":\nNedostaje polje \"version\".\n");
  // No text is given, so the file is not created and the path leads nowhere.
  const std::string missing = folder.File("missing.korvena");
  const ToolRun none = RunTool({"--design", missing});
  EXPECT_EQ(none.status, kExitRefused);
  EXPECT_EQ(none.err, "korvena-report: cannot read " + missing + ": No such file or directory\n");
  // Endless: refused at the cap, not read until memory runs out.
  const ToolRun endless = RunTool({"--design", "/dev/zero"});
  EXPECT_EQ(endless.status, kExitRefused);
  EXPECT_EQ(endless.err, "korvena-report: cannot read /dev/zero: larger than 256 MiB\n");
  // A folder can be named like a file but has no bytes to read, and the system's own reason is
  // passed on.
  EXPECT_EQ(RunTool({"--design", "/"}).err, "korvena-report: cannot read /: Is a directory\n");
}

// |H(f)| of taps at f Hz by the direct sum, in long double.
long double DirectMagnitude(const std::vector<double>& taps, long double hz, long double fsHz) {
  // Written out with more digits than long double holds on common platforms, so the constant adds
  // no error of its own.
  const long double pi = 3.141592653589793238462643383279502884L;
  long double re = 0;
  long double im = 0;
  for (std::size_t k = 0; k < taps.size(); ++k) {
    // The phase of tap k at this frequency. At hz = fsHz / 2 it is -pi * k, so the cosines
    // alternate between 1 and -1 and the sum becomes the taps with alternating signs.
    const long double angle = -2 * pi * hz * static_cast<long double>(k) / fsHz;
    re += taps[k] * std::cos(angle);
    im += taps[k] * std::sin(angle);
  }
  return std::sqrt(re * re + im * im);
}

// Taps of another tool, as CSV or a value a line, with or without a header,
// are measured against the request given: the request's stop band starts
// within their transition, so the worst of it is its edge, where a direct
// sum gives the figure. Converted to Q15 they are Quantise's integers.
TEST(ReportTool, TapsFromElsewhereAreMeasuredAndConverted) {
  TestFolder folder("taps");
  // A Blackman low-pass cut off at 1750 Hz...
  const DesignRequest theirs{FilterKind::LowPass, 8000, 1500, 0, 500, 70};
  const std::vector<double> taps = DesignCoefficients(theirs, *PlanDesign(theirs));
  ASSERT_EQ(taps.size(), 89u);
  // ... measured against a stop band from 1800 Hz.
  const std::vector<std::string_view> request = {"--kind", "lp",   "--fs", "8000",  "--f1",
                                                 "1400",   "--df", "400",  "--att", "60"};
  // The minus turns a magnitude below 1 into a positive attenuation, as the tool states it.
  const double expectedDb =
      -20 * std::log10(static_cast<double>(DirectMagnitude(taps, 1800, 8000)));
  // Makes sure that the example still does what it is meant to: at a deep point of the stop band
  // the edge would no longer be the worst place, and the comparison below would not hold.
  ASSERT_LT(expectedDb, 40);  // well within the transition

  // Five spellings of the same taps: with and without a header, an index and a value or the value
  // alone, "\r\n" and "\n", leading spaces, and a decimal comma. All of them must lead to the same
  // figures.
  std::string csv = "index,value\n";
  std::string csvBare;
  std::string lines = "h\n";
  std::string linesBare;
  std::string linesComma;  // with a decimal comma, as some spreadsheets write them
  for (std::size_t k = 0; k < taps.size(); ++k) {
    char value[32];
    // Seventeen significant digits bring a double back exactly, so the tool works with the very
    // taps used here. The longest such text, with sign, point and exponent, is 24 characters and
    // fits the 32 of the buffer.
    const std::string text(
        value,
        std::to_chars(value, value + sizeof value, taps[k], std::chars_format::general, 17).ptr);
    csv += std::to_string(k) + "," + text + "\r\n";
    csvBare += std::to_string(k) + "," + text + "\n";
    lines += text + "\n";
    linesBare += "  " + text + "\n";
    std::string comma = text;
    // In the files with one value a line the comma can only be the decimal sign, while in the CSV
    // files it separates the index from the value. That is why only this spelling uses it.
    std::replace(comma.begin(), comma.end(), '.', ',');
    linesComma += comma + "\n";
  }
  const std::string files[] = {folder.File("header.csv", csv), folder.File("bare.csv", csvBare),
                               folder.File("header.txt", lines), folder.File("bare.txt", linesBare),
                               folder.File("comma.txt", linesComma)};
  for (const std::string& file : files) {
    const ToolRun summary = RunTool(With(request, {"--taps", file, "--summary"}));
    ASSERT_EQ(summary.status, kExitOk) << file << summary.err;
    // Taps given have a count, and no window to name.
    EXPECT_TRUE(summary.out.starts_with("Broj koeficijenata: 89\nTraženo slabljenje: 60 dB\n"))
        << summary.out;
    const std::string attained = "Postignuto slabljenje: ";
    const auto at = summary.out.find(attained);
    ASSERT_NE(at, std::string::npos) << summary.out;
    // The conversion stops at the space before "dB", so the rest of the line needs no cutting.
    const double db = std::stod(summary.out.substr(at + attained.size()));
    // The summary states a tenth of a dB.
    EXPECT_NEAR(db, expectedDb, 0.05 + 1e-6) << file;
    // The figure itself, unrounded, in the JSON export.
    const ToolRun json = RunTool(With(request, {"--taps", file, "--format", "json"}));
    ASSERT_EQ(json.status, kExitOk) << json.err;
    const std::string field = "\"attained_attenuation_db\": ";
    const auto figure = json.out.find(field);
    ASSERT_NE(figure, std::string::npos) << json.out;
    // The tool looks for the worst point of the band by its own method and the expected figure is
    // taken at the edge, so the two are compared with a tolerance and not for equality.
    EXPECT_NEAR(std::stod(json.out.substr(figure + field.size())), expectedDb, 0.05) << file;

    const ToolRun q15 = RunTool(With(request, {"--taps", file, "--format", "q15"}));
    ASSERT_EQ(q15.status, kExitOk) << q15.err;
    std::istringstream header(q15.out);
    std::string line;
    // Skips the header up to the line that opens the array. The empty body is intended, as the
    // condition does the reading.
    while (std::getline(header, line) && !line.ends_with("] = {")) {
    }
    std::vector<std::int32_t> integers;
    // Reads one integer a line until the line that closes the array. The conversion ignores the
    // comma after each number.
    while (std::getline(header, line) && line != "};") {
      integers.push_back(std::stoi(line));
    }
    // The 89 taps and the zero in front make 90. Tap k is therefore found at k + 1 in the
    // comparison below.
    ASSERT_EQ(integers.size(), 90u);  // one zero leads an odd count
    EXPECT_EQ(integers[0], 0);
    for (std::size_t k = 0; k < taps.size(); ++k) {
      EXPECT_EQ(integers[k + 1], Quantise(taps[k], FixedPoint::Q15)) << k;
    }
  }
}

// --output takes the help as it takes any output, refusals too.
// The default design worked out, word for word, with the separator asked
// for; a shortest design says the search chose it.
TEST(ReportTool, WorkingOfTheDefaultDesign) {
  // The separator is given as an option here, while the system's is the point, so the commas in
  // the text show that the option wins.
  const ToolRun run = RunTool(LowPassWith({"--working", "--decimal-separator", ","}));
  ASSERT_EQ(run.status, kExitOk) << run.err;
  std::ifstream file(std::string(KORVENA_TEST_DATA) + "/working/lp_default.txt", std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(file), {}};
  // A reference file that is missing reads as an empty string, and this says so more clearly than
  // the comparison that follows.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(run.out, expected);
  // The count worked out: 3.3 * 8000 / 500 + 1 = 53.8, cut to 53, which is odd already and is
  // kept.
  EXPECT_NE(run.out.find("Trunc(53,800) = 53"), std::string::npos);

  const ToolRun met = RunTool(LowPassWith({"--working", "--meet"}));
  ASSERT_EQ(met.status, kExitOk) << met.err;
  // With --meet the count comes from the search, so the working has to say this instead of
  // presenting the table's formula as the reason.
  EXPECT_NE(met.out.find("Najkraći dizajn koji postiže A = 50 dB"), std::string::npos) << met.out;
}

TEST(ReportTool, HelpGoesToTheOutputFile) {
  // The help as printed serves as the expected content of the file, so a change of its wording
  // needs no change here.
  const ToolRun run = RunTool({"--help"});
  TestFolder folder("help");
  // The old text shows that the file is replaced and not added to.
  const std::string file = folder.File("help.txt", "old\n");
  const ToolRun written = RunTool({"--help", "--output", file});
  EXPECT_EQ(written.status, kExitOk) << written.err;
  EXPECT_EQ(written.out, "");
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), run.out);
  // The folder "no" is only named and not created, so the file has no place to go.
  const std::string nowhere = folder.File("no") + "/help.txt";
  // The file is named before the help is asked for: the tool parses the whole line first, so the
  // order of the two does not matter.
  const ToolRun refused = RunTool({"--output", nowhere, "-h"});
  EXPECT_EQ(refused.status, kExitOutput);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "korvena-report: cannot write " + nowhere + ": No such file or directory\n");
}

// The PDF's bytes reach a pipe or a file as cairo made them; a terminal is
// refused them.
TEST(ReportTool, PdfGoesToAFileOrPipeNotATerminal) {
  const auto args = LowPassWith({"--format", "pdf"});
  TestOutput terminal;
  std::ostringstream err;
  // The last argument says that the output is a terminal. RunTool has no way to pass it, so the
  // tool is called directly, with no progress to report to.
  EXPECT_EQ(RunReportTool(args, terminal, err, ".", nullptr, true), kExitUsage);
  // The refusal comes before the design is made, so not one byte of the file may have been
  // written.
  EXPECT_EQ(terminal.text, "");
  EXPECT_EQ(err.str(),
            "korvena-report: --format pdf writes a binary file: give --output FILE or send it to "
            "a pipe or file, not to the terminal\n");

  // RunTool leaves the output marked as no terminal, which is how a pipe or a redirected output
  // appears to the tool.
  const ToolRun piped = RunTool(args);
  EXPECT_EQ(piped.status, kExitOk) << piped.err;
  EXPECT_TRUE(piped.out.starts_with("%PDF-1."));
  EXPECT_TRUE(piped.out.ends_with("%%EOF\n"));
  // cairo's binary comment line and the compressed streams pass unchanged.
  EXPECT_NE(piped.out.find("\n%\xb5\xed\xae\xfb\n"), std::string::npos);

  TestFolder folder("pdf");
  const std::string file = folder.File("lab.pdf");
  auto toFile = LowPassWith({"--format", "pdf", "--output", file});
  TestOutput quiet;
  std::ostringstream fileErr;
  // Still marked as a terminal, but --output sends the bytes elsewhere, so the run is allowed.
  EXPECT_EQ(RunReportTool(toFile, quiet, fileErr, ".", nullptr, true), kExitOk) << fileErr.str();
  std::ifstream in(file, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(written.starts_with("%PDF-1."));
  // The content of the two files is compared by its size only, beside the check of how it starts.
  EXPECT_EQ(written.size(), piped.out.size());
}

// Antisymmetric taps have linear phase too: measured, not refused.
TEST(ReportTool, AntisymmetricTapsAreMeasured) {
  TestFolder folder("antisymmetric-taps");
  // Tap k is the negative of tap 4 - k and the middle one is 0, which the rule requires since it
  // is its own mirror image. All five values are exact in binary, so the text in the file gives
  // the same numbers.
  const std::vector<double> taps = {0.125, 0.25, 0, -0.25, -0.125};
  const std::string file = folder.File("taps.txt", "0.125\n0.25\n0\n-0.25\n-0.125\n");
  // Taps of this kind pass nothing at 0 and at fs/2, so a band-pass is a request that suits them.
  // The numbers must stay the same as in the arguments below.
  const DesignRequest request{FilterKind::BandPass, 8000, 1800, 2200, 700, 40};
  const ToolRun json = RunTool({"--kind", "bp", "--fs", "8000", "--f1", "1800", "--f2", "2200",
                                "--df", "700", "--att", "40", "--taps", file, "--format", "json"});
  ASSERT_EQ(json.status, kExitOk) << json.err;
  const std::string field = "\"attained_attenuation_db\": ";
  const auto figure = json.out.find(field);
  ASSERT_NE(figure, std::string::npos) << json.out;
  // The JSON figure is compared with the engine's own measurement of the same taps, so the
  // tolerance is only for printing and reading the number.
  EXPECT_NEAR(std::stod(json.out.substr(figure + field.size())),
              *AnalyseTaps(request, taps)->attainedAttenuationDb, 1e-9);
}

// Tap files that cannot be measured are refused with the line or the reason.
TEST(ReportTool, BadTapFilesAreRefused) {
  TestFolder folder("bad-taps");
  std::string tooMany;
  // The loop includes the limit itself and so writes one line more than may be read: 2097153
  // values.
  for (std::int32_t k = 0; k <= kMaxAnalysedCount; ++k) tooMany += "0\n";
  // In "bent.txt" the ends 0.1 and 0.2 are neither equal nor opposite. In "centred.txt" they are
  // opposite, but the middle tap of 0.5 would have to be 0. An index must count up from 0, so 2
  // after 0 and a file starting with 7 are both refused with the expected number. "-0,000913999"
  // is read as a decimal comma and not as an index, so its refusal concerns symmetry.
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"empty.txt", "", "Datoteka koeficijenata je prazna: nema nijednu vrijednost."},
      {"words.txt", "0.1\n0.2\nnula\n", "Red 3 datoteke koeficijenata nije broj: \"nula\"."},
      {"nan.csv", "index,value\n0,0.1\n1,nan\n",
       "Red 3 datoteke koeficijenata nije konačan broj: \"1,nan\"."},
      {"inf.txt", "0.1\n-inf\n0.1\n", "Red 2 datoteke koeficijenata nije konačan broj: \"-inf\"."},
      {"many.txt", tooMany, "Datoteka koeficijenata ima više od 2097152 vrijednosti."},
      {"bent.txt", "0.1\n0.5\n0.2\n",
       "Koeficijenti nisu ni simetrični ni antisimetrični: h[0] se razlikuje od h[2], a h[0] od "
       "-h[2]; mjere se samo filtri linearne faze."},
      {"centred.txt", "0.1\n0.5\n-0.1\n",
       "Koeficijenti nisu ni simetrični ni antisimetrični: h[0] se razlikuje od h[2], a h[1] od "
       "-h[1]; mjere se samo filtri linearne faze."},
      {"decimal-comma.txt", "-0,000913999\n0,5\n",
       "Koeficijenti nisu ni simetrični ni antisimetrični: h[0] se razlikuje od h[1], a h[0] od "
       "-h[1]; mjere se samo filtri linearne faze."},
      {"gaps.csv", "index,value\n0,0.1\n2,0.1\n",
       "Red 3 datoteke koeficijenata ima indeks 2, a "
       "treba 1: \"2,0.1\"."},
      {"sevens.csv", "7,0.1\n7,0.1\n",
       "Red 1 datoteke koeficijenata ima indeks 7, a treba 0: \"7,0.1\"."},
      {"huge.txt", "1e308\n1e308\n",
       "Red 1 datoteke koeficijenata ima vrijednost veću od 1e300 po apsolutnoj vrijednosti: "
       "\"1e308\"."},
      {"subnormal.txt", "1e-310\n",
       "Red 1 datoteke koeficijenata ima vrijednost različitu od nule, a po apsolutnoj "
       "vrijednosti manju od najmanjeg normalnog broja 2.2250738585072014e-308: \"1e-310\"."},
  };
  for (const auto& c : cases) {
    const std::string file = folder.File(c.name, c.text);
    // The request is valid and the format needs nothing else, so the file of taps is the only
    // reason left for a refusal.
    const ToolRun run = RunTool(LowPassWith({"--taps", file, "--format", "coe"}));
    EXPECT_EQ(run.status, kExitRefused) << c.name;
    EXPECT_EQ(run.out, "");
    // The message stands under the file's name, in the same form as the refusal of a design file's
    // content.
    EXPECT_EQ(run.err, "korvena-report: " + file + ":\n" + c.message + "\n");
  }
}

}  // namespace
}  // namespace korvena::cli
