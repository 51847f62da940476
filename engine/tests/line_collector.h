// A report sink that keeps every line, for tests that compare whole reports;
// shared by the engine's, the command line's and the window's tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korvena/report.h"

namespace korvena {

class LineCollector final : public ReportSink {
 public:
  bool Line(std::string_view text) override {
    lines.emplace_back(text);
    return true;
  }
  std::vector<std::string> lines;
};

}  // namespace korvena
