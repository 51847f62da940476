// The filter core for an FPGA of a design's integers, and the bench that
// proves it, as values (PlanFirCore, BenchStimulus, BenchModel) and as
// VHDL-2008 and Verilog-2005 (WriteFirCore, WriteFirBench).
//
// The core is the transposed form of the filter. Each sample taken is
// multiplied by every distinct coefficient magnitude at once, one
// multiplier each (a symmetric or antisymmetric filter of N taps needs at
// most ceil(N/2)), and a chain of N accumulator registers adds or subtracts
// those products as the samples move along it:
//
//   chain_k[n] = chain_(k+1)[n-1] + c_k * x[n]       chain_N = 0
//   chain_0[n] = sum over k of c_k * x[n - k]        = acc[n]
//
// Four register stages, each one process:
//
//   take        the sample offered and in_valid
//   multiply    the products
//   accumulate  the chain, advanced once by each sample taken
//   round       acc[n] + 2^(s-1) shifted right by s, saturated to W bits
//
// so out_valid follows the edge at which a sample was taken by kCoreLatency
// clocks. Every width is wide enough for any input: the arithmetic is
// FixedFilter's (korvena/fixed_filter.h), bit for bit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/fixed_filter.h"
#include "korvena/report.h"

namespace korvena {

// The name the exports give a design when none is chosen.
inline constexpr std::string_view kDefaultDesignName = "korvena_fir";

// Clocks from the edge that takes a sample to the edge after which
// out_valid shows its output: L.
inline constexpr std::int32_t kCoreLatency = 3;

// The longest core written: ceil(N/2) = 16384 multipliers, more than the
// largest FPGAs hold.
inline constexpr std::int32_t kMaxCoreCount = 32768;

// What is wrong with a name for a design's exports.
enum class NameProblem : std::uint8_t {
  None,
  NotAnIdentifier,  // not a letter first, then letters, digits and single underscores
  VhdlKeyword,      // a reserved word of VHDL-2008, in any case
  VerilogKeyword,   // a keyword of Verilog-2005 or SystemVerilog-2017
  CKeyword,         // a keyword of C or C++, which read the headers
  UsedInFiles,      // a name the generated files use themselves (clk, resize, ...)
};

// Whether name can name a design's exports: the core's entity or module and
// its bench, the C headers' array and macros, the VHDL package. It must be
// an identifier in every language they are read in, and none of the names
// they use beside it.
NameProblem CheckDesignName(std::string_view name);

// Every name the generated files use other than the design's own, in lower
// case: CheckDesignName refuses them, and so do the numbered ones of
// kNumberedHdlNames followed by digits.
std::span<const std::string_view> HdlNames();
std::span<const std::string_view> NumberedHdlNames();

__extension__ typedef __int128 CoreSum;

// Where chain position k takes its term c_k * x from.
struct CoreTap {
  std::int32_t product = -1;  // index into FirCore::products; -1 where c_k = 0
  bool negated = false;       // c_k = -products[product]: the product is subtracted
};

// The core of taps in words.
struct FirCore {
  std::vector<std::int32_t> taps;  // c_0 .. c_(N-1)
  FixedWords words;                // B and shift, X, W, within their limits
  // The coefficient of each multiplier: the first of each magnitude, in the
  // order of the taps.
  std::vector<std::int32_t> products;
  std::vector<CoreTap> chain;  // one a tap
  // The accumulator's bits A (AccumulatorBits), and the bounds of acc[n]
  // over every input that give it: least <= acc[n] <= greatest.
  std::int32_t accumulatorBits = 1;
  CoreSum greatest = 0;
  CoreSum least = 0;
  CoreSum magnitudeSum = 0;  // sum of |c_k|

  std::int32_t Count() const { return static_cast<std::int32_t>(taps.size()); }
  // s = B - 1 + shift: the output is acc[n] / 2^s.
  std::int32_t RoundingShift() const { return words.taps.bits - 1 + words.taps.shift; }
  // The bits of floor((acc + 2^(s-1)) / 2^s): A - s + 1, when s < A.
  std::int32_t RoundedBits() const { return accumulatorBits - RoundingShift() + 1; }
};

// The core of taps (at most INT32_MAX) in words.
FirCore PlanFirCore(std::span<const std::int32_t> taps, FixedWords words);

// Why no core is made of these: a core longer than kMaxCoreCount, one whose
// coefficients are all 0, one whose output rounds to 0 whatever the input.
enum class CoreRefusal : std::uint8_t { None, TooLong, ZeroTaps, ZeroOutput };

// The first reason a core of count taps cannot be made: TooLong, without
// the taps.
CoreRefusal RefuseCore(std::int32_t count);
// The first reason core cannot be made.
CoreRefusal RefuseCore(const FirCore& core);

// The refusal in the user's words, with the numbers that give it.
std::string CoreRefusalMessage(CoreRefusal refusal, std::int32_t count,
                               const FirCore* core = nullptr);

// One clock of the bench: what is driven before its rising edge.
struct BenchCycle {
  bool reset = false;
  bool valid = false;
  std::int32_t sample = 0;  // within X bits
};

// The bench's stimulus for core, cycle by cycle: a reset (a sample offered
// meanwhile, not taken), an impulse of full scale, a step, the worst-case
// inputs of both signs (x[n - k] = sign(c_k) times full scale, which drive
// acc[n] to greatest and least), a pseudo-random sequence with gaps in
// in_valid (single cycles and one longer than the pipeline) and a reset
// while samples are in it, then empty cycles for the pipeline to drain.
std::vector<BenchCycle> BenchStimulus(const FirCore& core);

// What the core must show after a cycle's rising edge.
struct BenchAnswer {
  bool valid = false;       // out_valid
  std::int64_t sample = 0;  // out_sample when valid, else 0
};

// The core as the bench expects it to behave, a cycle at a time: the
// filter of FixedFilter for the samples taken, each output kCoreLatency
// clocks after its sample, none that a reset overtakes.
class BenchModel {
 public:
  explicit BenchModel(const FirCore& core);
  BenchAnswer Next(const BenchCycle& cycle);

 private:
  FixedFilter filter_;
  std::vector<std::int64_t> due_;  // the output of the sample taken i cycles ago, i < L
  std::vector<bool> pending_;
};

enum class HdlLanguage : std::uint8_t { Vhdl, Verilog };

// Writes the core of name (as CheckDesignName takes it) into sink, the
// comment lines first (plain ASCII, without comment marks) and then what the
// core is made of: the accumulator's width and why nothing overflows, the
// rounding, the timing, and its numbers as "key = value" lines. False when
// the sink stopped it.
bool WriteFirCore(const FirCore& core, HdlLanguage language, std::string_view name,
                  std::span<const std::string> comment, ReportSink& sink);

// The bench name_tb of the core name: the same comment, the stimulus of
// BenchStimulus with the answers of BenchModel, one cycle a line, and a check
// of every cycle. It prints "PASS" and the number of outputs checked, or
// stops at the first mismatch with its output and cycle, what came and what
// was due, and a failing status. False when the sink stopped it.
bool WriteFirBench(const FirCore& core, HdlLanguage language, std::string_view name,
                   std::span<const std::string> comment, ReportSink& sink);

// The lines a bench of core writes, near enough for a percentage.
std::int64_t BenchLines(std::int32_t count);

// text with the letters of Bosnian and the signs of the report spelled in
// ASCII (č to c, đ to dj, β to beta, ≤ to <=, ...), any other character
// beyond ASCII as '?': for files that tools read as ASCII.
std::string AsciiText(std::string_view text);

}  // namespace korvena
