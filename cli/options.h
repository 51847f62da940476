// korvena-report's options: the command line read into values and checked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "korvena/design.h"
#include "korvena/export.h"
#include "korvena/fixed_point.h"

namespace korvena::cli {

struct Options {
  std::optional<FilterKind> kind;
  std::optional<std::int32_t> fs, f1, f2, df, att;
  std::optional<std::string> separator;
  std::optional<ExportFormat> format;  // empty: the report
  std::optional<std::string> output;   // a file instead of standard output
  std::optional<std::string> design;   // a design file instead of the request's options
  std::optional<std::string> taps;     // coefficients from elsewhere to measure and export
  bool floats = false;                 // --format c with a float array
  bool crlf = false;
  std::optional<WindowKind> window;        // empty: the table's for the attenuation (auto)
  std::optional<double> beta;              // the adjustable Kaiser window's shape
  std::optional<std::int32_t> bits;        // the word length of an integer format
  std::optional<Scaling> scale;            // the scaling of an integer format
  std::optional<std::int32_t> inputBits;   // the FPGA core's samples in: X
  std::optional<std::int32_t> outputBits;  // and out: W
  std::optional<std::string> name;         // the design's name in the exports that hold one
  std::optional<std::string> filter;       // a signal to filter into --output
  bool align = false;                      // the filtered signal without the filter's delay
  bool keepEven = false;                   // an even N from the formula is kept
  bool meet = false;                       // the shortest design that attains the attenuation
  bool response = false;                   // the magnitude response as CSV instead of the report
  bool summary = false;                    // the attained figures instead of the report
  bool working = false;                    // the design worked out instead of the report
  bool help = false;
};

struct UsageError {
  std::string message;  // without the tool's name and "(see --help)"
};

// Reads the arguments (without the program name) into options and checks
// the options given together; returns the first problem found. With --help
// only the arguments themselves are checked. systemSeparator is the regional
// decimal separator, which --beta takes beside ".".
std::optional<UsageError> ParseOptions(std::span<const std::string_view> args, Options& options,
                                       std::string_view systemSeparator);

}  // namespace korvena::cli
