// What the VHDL and the Verilog writers share: numbers as their literals
// want them, and the comment that says what the core is made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/fir_core.h"
#include "korvena/report.h"

namespace korvena::hdl {

// value in decimal, "-" before a negative one.
std::string Decimal(CoreSum value);

// The bits-bit two's complement of value in ceil(bits/4) upper-case hex
// digits, the unused top bits of the first digit 0.
std::string Hex(CoreSum value, std::int32_t bits);

// The names a language gives the chain's registers and the products, and
// its zero of the accumulator's width.
struct ChainNames {
  std::string (*chain)(std::size_t k);
  std::string (*product)(std::size_t j);
  std::string zero;
};

// chain_k's next value: chain_(k+1) plus or minus its product, the product
// alone (negated) at the end, or without one (c_k = 0) what passes through.
std::string ChainStep(const FirCore& core, std::size_t k, const ChainNames& names);

// "c_0, -c_52": the taps that take product j.
std::string TapsOf(const FirCore& core, std::size_t j);

// The lines after the design's own comment: the core's structure, its
// ports and timing, the accumulator's width derived from the taps, the
// rounding, and the "key = value" lines; without comment marks.
std::vector<std::string> CoreComment(const FirCore& core, std::string_view name);

// What the bench drives and checks, for its comment.
std::vector<std::string> BenchComment(const FirCore& core, std::string_view name,
                                      std::size_t cycles);

// Writes lines in order, each after mark and a space (an empty one as the
// mark alone); false as soon as the sink stops.
bool WriteCommentLines(ReportSink& sink, std::string_view mark,
                       const std::vector<std::string>& lines);

// Writes lines in order; false as soon as the sink stops.
class Lines {
 public:
  explicit Lines(ReportSink& sink) : sink_(sink) {}
  bool operator()(std::string_view line) { return ok_ = ok_ && sink_.Line(line); }
  bool ok() const { return ok_; }

 private:
  ReportSink& sink_;
  bool ok_ = true;
};

bool WriteVhdlCore(const FirCore& core, std::string_view name,
                   const std::vector<std::string>& comment, ReportSink& sink);
bool WriteVerilogCore(const FirCore& core, std::string_view name,
                      const std::vector<std::string>& comment, ReportSink& sink);
bool WriteVhdlBench(const FirCore& core, std::string_view name,
                    const std::vector<std::string>& comment, const std::vector<BenchCycle>& cycles,
                    ReportSink& sink);
bool WriteVerilogBench(const FirCore& core, std::string_view name,
                       const std::vector<std::string>& comment,
                       const std::vector<BenchCycle>& cycles, ReportSink& sink);

}  // namespace korvena::hdl
