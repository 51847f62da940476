// korvena-report: prints the design report of one filter on standard output.
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/file_output.h"
#include "progress_line.h"
#include "report_tool.h"

namespace {

// The decimal separator of the user's regional settings. It changes the
// process's locale for a moment, so it runs before any other thread starts.
std::string SystemDecimalSeparator() {
  std::string separator = ".";
  // NOLINTBEGIN(concurrency-mt-unsafe): one thread yet
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const char* point = std::localeconv()->decimal_point;
    if (point != nullptr && *point != '\0') separator = point;
  }
  std::setlocale(LC_NUMERIC, "C");
  // NOLINTEND(concurrency-mt-unsafe)
  return separator;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // A signal that ends the tool mid-write removes the unfinished --output file.
  korvena::InstallWriteCleanup();
  // A reader that goes away (| head) is a failed write, EPIPE, reported with
  // exit status 3 like any other, not the end of the tool without a word.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  korvena::DescriptorOutput out(STDOUT_FILENO);
  const std::string separator = SystemDecimalSeparator();
  korvena::cli::ToolProgress progress;
  // Long work shows how far it is on a terminal's standard error.
  const korvena::cli::ProgressLine line(progress, STDERR_FILENO);
  return korvena::cli::RunReportTool(args, out, std::cerr, separator, &progress,
                                     ::isatty(STDOUT_FILENO) == 1);
}
