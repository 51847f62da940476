// Feeds arbitrary text to the design file's reader and to the reader of tap
// lists: each gives a value or a message, never both, never neither. What
// the design file's reader accepts holds its plan's taps within rounding, and
// written anew and read back gives the designed taps exactly.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "korvena/design_file.h"
#include "korvena/engine.h"
#include "korvena/export.h"
#include "text_sink.h"

namespace {

using korvena::fuzz::TextSink;

// The longest design written anew: enough for every seed, quick to write.
constexpr std::int32_t kMaxRewrittenCount = 4096;

void CheckDesignFile(std::string_view text) {
  const korvena::DesignFileRead read = korvena::ReadDesignFile(text);
  // Without a progress to ask, a read never stops.
  if (read.stopped || read.file.has_value() == !read.error.empty()) __builtin_trap();
  if (!read.file) return;
  const korvena::DesignFile& file = *read.file;
  if (file.plan.count < 1 || file.plan.count > korvena::kMaxDesignFileCount ||
      file.taps.size() != static_cast<std::size_t>(file.plan.count)) {
    __builtin_trap();
  }
  if (!korvena::ValidateInputs(file.request.Kind, file.request.F1, file.request.F2, file.request.Df,
                               file.request.Fs)
           .empty()) {
    __builtin_trap();
  }
  const korvena::CoefficientGenerator coefficient(file.request.Kind, file.plan);
  for (std::int32_t k = 0; k < file.plan.count; ++k) {
    const double stored = file.taps[static_cast<std::size_t>(k)];
    const double designed = coefficient.At(k);
    if (!std::isfinite(stored) ||
        std::fabs(stored - designed) >
            4e-16 * std::fabs(designed) + 4 * std::fabs(designed) * std::ldexp(1.0, -52) + 1e-300) {
      __builtin_trap();
    }
  }
  if (file.plan.count > kMaxRewrittenCount) return;
  TextSink sink;
  if (!korvena::WriteExport(korvena::ExportFormat::Korvena, file.request, file.plan, nullptr, sink,
                            std::nullopt, file.options)) {
    __builtin_trap();
  }
  const korvena::DesignFileRead again = korvena::ReadDesignFile(sink.all);
  if (!again.file || again.file->plan.count != file.plan.count) __builtin_trap();
  for (std::int32_t k = 0; k < file.plan.count; ++k) {
    if (std::bit_cast<std::uint64_t>(again.file->taps[static_cast<std::size_t>(k)]) !=
        std::bit_cast<std::uint64_t>(coefficient.At(k))) {
      __builtin_trap();
    }
  }
}

void CheckTapList(std::string_view text) {
  const korvena::TapListRead read = korvena::ReadTapList(text);
  if (read.taps.empty() == read.error.empty()) __builtin_trap();
  if (read.taps.size() > static_cast<std::size_t>(korvena::kMaxDesignFileCount)) __builtin_trap();
  for (const double tap : read.taps) {
    if (!std::isfinite(tap)) __builtin_trap();
  }
  // A list's own values are within 1e300 and zero or normal.
  if (text.find('{') == std::string_view::npos) {
    for (const double tap : read.taps) {
      if (std::fabs(tap) > 1e300 || (tap != 0 && !std::isnormal(tap))) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckDesignFile(text);
  CheckTapList(text);
  return 0;
}
