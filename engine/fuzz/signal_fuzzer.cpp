// Feeds arbitrary text to the reader of text signals and what it reads to
// the filter: the reader gives a signal or a message, every row it takes has
// the first row's columns, and the filter gives as many frames as it reads,
// in doubles and in integers, with and without align.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "korvena/signal_file.h"
#include "korvena/signal_filter.h"

namespace {

// Counts what the filter gives.
class Counting final : public korvena::FilteredSink {
 public:
  bool Take(std::span<const double> input, std::span<const double> output) override {
    in += input.size();
    out += output.size();
    for (const double y : output) {
      if (std::isnan(y)) __builtin_trap();  // the samples read are finite
    }
    return true;
  }
  std::size_t in = 0;
  std::size_t out = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/korvena-signal-fuzz-" + std::to_string(::getpid()) + ".csv";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  } else {
    return 0;
  }
  const unsigned choice = size > 0 ? data[0] : 0;
  korvena::SignalFilterSpec spec;
  spec.taps = {0.25, 0.5, 0.25};
  spec.align = (choice & 1) != 0;
  if ((choice & 2) != 0) {
    spec.fixed = korvena::FixedTaps{{1, 2, 1},
                                    {{8, static_cast<std::int32_t>(choice % 5)},
                                     static_cast<std::int32_t>(2 + choice % 31),
                                     static_cast<std::int32_t>(2 + choice % 63)}};
  }
  korvena::SignalOpened opened = korvena::OpenSignal(path);
  if (!opened.reader) {
    if (opened.error.empty()) __builtin_trap();
    return 0;
  }
  const std::int32_t channels = opened.reader->Info().channels;
  if (channels < 1) __builtin_trap();
  Counting sink;
  const korvena::FilterRun run = korvena::RunSignalFilter(*opened.reader, spec, sink);
  if (run.outcome == korvena::FilterRun::Outcome::ReadFailed) {
    if (run.error.empty() || !opened.reader->ContentError()) __builtin_trap();
    return 0;
  }
  if (run.outcome != korvena::FilterRun::Outcome::Done) __builtin_trap();
  if (sink.in != static_cast<std::size_t>(run.frames) * static_cast<std::size_t>(channels) ||
      sink.out != sink.in) {
    __builtin_trap();
  }
  return 0;
}
