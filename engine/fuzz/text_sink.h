// A report sink that keeps all the text of the lines it takes, for the
// fuzzers to compare outputs whole.
#pragma once

#include <string>
#include <string_view>

#include "korvena/report.h"

namespace korvena::fuzz {

// All the text of the lines it takes, each followed by a line end.
class TextSink final : public ReportSink {
 public:
  bool Line(std::string_view text) override {
    all += text;
    all += '\n';
    return true;
  }
  std::string all;
};

}  // namespace korvena::fuzz
