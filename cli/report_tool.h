// The korvena-report command: the wizard's design report for scripts.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "korvena/file_output.h"
#include "progress_line.h"

namespace korvena::cli {

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // the request failed the checks
inline constexpr int kExitUsage = 2;    // malformed arguments
inline constexpr int kExitOutput = 3;   // the output could not be written

// Runs the tool on its arguments (without the program name). What it prints
// goes to out, or with --output to a file; the first failed write ends the
// tool with kExitOutput and the reason. Messages go to err. systemSeparator
// is the decimal separator of the user's regional settings, used unless
// --decimal-separator overrides it. progress, when given, hears of each step.
// outIsTerminal says out is a terminal, to which no PDF is written.
int RunReportTool(std::span<const std::string_view> args, ByteOutput& out, std::ostream& err,
                  std::string_view systemSeparator, ToolProgress* progress = nullptr,
                  bool outIsTerminal = false);

}  // namespace korvena::cli
