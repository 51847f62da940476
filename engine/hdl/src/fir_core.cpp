/*
 * Turns a design's integer taps into a checked plan of a hardware filter core and into the test
 * data that exercises it. A name is tested first against the identifier rules and then against
 * word lists, and the first problem found is the one reported. PlanFirCore shares multipliers
 * between taps of equal magnitude and works out the extremes of the sum, and RefuseCore reads that
 * plan to decide whether the core is worth making. BenchStimulus drives the planned core with a
 * fixed sequence of cycles, and BenchModel, fed the same cycles in the same order, gives the
 * expected outputs.
 */
#include "korvena/fir_core.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "hdl_text.h"

namespace korvena {
namespace {

// A letter first, then letters, digits and single underscores, not ending
// in one: VHDL's basic identifiers, which Verilog and C take too.
bool IsIdentifier(std::string_view name) {
  // The ranges are compared by hand rather than with isalpha, so the locale plays no part and
  // bytes beyond ASCII are refused.
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The empty test must come first: front() and back() of an empty view are undefined. The last
  // test refuses "fir_", which the loop below would let through.
  if (name.empty() || !letter(name.front()) || name.back() == '_') return false;
  // Starts at 1 because the first character is already known to be a letter, which also makes
  // name[i - 1] valid.
  for (std::size_t i = 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '_' && name[i - 1] == '_') return false;
    if (c != '_' && !letter(c) && !digit(c)) return false;
  }
  return true;
}

// Changes only A to Z; other bytes stay as they are. That is enough here, as CheckDesignName calls
// it after IsIdentifier has admitted only ASCII.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Compares exactly, case included: where case must not matter, the caller passes the word already
// lowered.
bool Listed(std::span<const std::string_view> words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// IEEE 1076-2008, 15.10: the reserved words, PSL's among them.
constexpr std::string_view kVhdlKeywords[] = {
    "abs",
    "access",
    "after",
    "alias",
    "all",
    "and",
    "architecture",
    "array",
    "assert",
    "assume",
    "assume_guarantee",
    "attribute",
    "begin",
    "block",
    "body",
    "buffer",
    "bus",
    "case",
    "component",
    "configuration",
    "constant",
    "context",
    "cover",
    "default",
    "disconnect",
    "downto",
    "else",
    "elsif",
    "end",
    "entity",
    "exit",
    "fairness",
    "file",
    "for",
    "force",
    "function",
    "generate",
    "generic",
    "group",
    "guarded",
    "if",
    "impure",
    "in",
    "inertial",
    "inout",
    "is",
    "label",
    "library",
    "linkage",
    "literal",
    "loop",
    "map",
    "mod",
    "nand",
    "new",
    "next",
    "nor",
    "not",
    "null",
    "of",
    "on",
    "open",
    "or",
    "others",
    "out",
    "package",
    "parameter",
    "port",
    "postponed",
    "procedure",
    "process",
    "property",
    "protected",
    "pure",
    "range",
    "record",
    "register",
    "reject",
    "release",
    "rem",
    "report",
    "restrict",
    "restrict_guarantee",
    "return",
    "rol",
    "ror",
    "select",
    "sequence",
    "severity",
    "shared",
    "signal",
    "sla",
    "sll",
    "sra",
    "srl",
    "strong",
    "subtype",
    "then",
    "to",
    "transport",
    "type",
    "unaffected",
    "units",
    "until",
    "use",
    "variable",
    "vmode",
    "vprop",
    "vunit",
    "wait",
    "when",
    "while",
    "with",
    "xnor",
    "xor",
};

// IEEE 1364-2005, annex B, and what IEEE 1800-2017, annex B, adds: Verilator
// and most other tools read a .v file as SystemVerilog.
constexpr std::string_view kVerilogKeywords[] = {
    "accept_on",
    "alias",
    "always",
    "always_comb",
    "always_ff",
    "always_latch",
    "and",
    "assert",
    "assign",
    "assume",
    "automatic",
    "before",
    "begin",
    "bind",
    "bins",
    "binsof",
    "bit",
    "break",
    "buf",
    "bufif0",
    "bufif1",
    "byte",
    "case",
    "casex",
    "casez",
    "cell",
    "chandle",
    "checker",
    "class",
    "clocking",
    "cmos",
    "config",
    "const",
    "constraint",
    "context",
    "continue",
    "cover",
    "covergroup",
    "coverpoint",
    "cross",
    "deassign",
    "default",
    "defparam",
    "design",
    "disable",
    "dist",
    "do",
    "edge",
    "else",
    "end",
    "endcase",
    "endchecker",
    "endclass",
    "endclocking",
    "endconfig",
    "endfunction",
    "endgenerate",
    "endgroup",
    "endinterface",
    "endmodule",
    "endpackage",
    "endprimitive",
    "endprogram",
    "endproperty",
    "endspecify",
    "endsequence",
    "endtable",
    "endtask",
    "enum",
    "event",
    "eventually",
    "expect",
    "export",
    "extends",
    "extern",
    "final",
    "first_match",
    "for",
    "force",
    "foreach",
    "forever",
    "fork",
    "forkjoin",
    "function",
    "generate",
    "genvar",
    "global",
    "highz0",
    "highz1",
    "if",
    "iff",
    "ifnone",
    "ignore_bins",
    "illegal_bins",
    "implements",
    "implies",
    "import",
    "incdir",
    "include",
    "initial",
    "inout",
    "input",
    "inside",
    "instance",
    "int",
    "integer",
    "interconnect",
    "interface",
    "intersect",
    "join",
    "join_any",
    "join_none",
    "large",
    "let",
    "liblist",
    "library",
    "local",
    "localparam",
    "logic",
    "longint",
    "macromodule",
    "matches",
    "medium",
    "modport",
    "module",
    "nand",
    "negedge",
    "nettype",
    "new",
    "nexttime",
    "nmos",
    "nor",
    "noshowcancelled",
    "not",
    "notif0",
    "notif1",
    "null",
    "or",
    "output",
    "package",
    "packed",
    "parameter",
    "pmos",
    "posedge",
    "primitive",
    "priority",
    "program",
    "property",
    "protected",
    "pull0",
    "pull1",
    "pulldown",
    "pullup",
    "pulsestyle_ondetect",
    "pulsestyle_onevent",
    "pure",
    "rand",
    "randc",
    "randcase",
    "randsequence",
    "rcmos",
    "real",
    "realtime",
    "ref",
    "reg",
    "reject_on",
    "release",
    "repeat",
    "restrict",
    "return",
    "rnmos",
    "rpmos",
    "rtran",
    "rtranif0",
    "rtranif1",
    "s_always",
    "s_eventually",
    "s_nexttime",
    "s_until",
    "s_until_with",
    "scalared",
    "sequence",
    "shortint",
    "shortreal",
    "showcancelled",
    "signed",
    "small",
    "soft",
    "solve",
    "specify",
    "specparam",
    "static",
    "string",
    "strong",
    "strong0",
    "strong1",
    "struct",
    "super",
    "supply0",
    "supply1",
    "sync_accept_on",
    "sync_reject_on",
    "table",
    "tagged",
    "task",
    "this",
    "throughout",
    "time",
    "timeprecision",
    "timeunit",
    "tran",
    "tranif0",
    "tranif1",
    "tri",
    "tri0",
    "tri1",
    "triand",
    "trior",
    "trireg",
    "type",
    "typedef",
    "union",
    "unique",
    "unique0",
    "unsigned",
    "until",
    "until_with",
    "untyped",
    "use",
    "uwire",
    "var",
    "vectored",
    "virtual",
    "void",
    "wait",
    "wait_order",
    "wand",
    "weak",
    "weak0",
    "weak1",
    "while",
    "wildcard",
    "wire",
    "with",
    "within",
    "wor",
    "xnor",
    "xor",
};

// C23's keywords and C++20's: the headers are read by both.
constexpr std::string_view kCKeywords[] = {
    "alignas",
    "alignof",
    "and",
    "and_eq",
    "asm",
    "auto",
    "bitand",
    "bitor",
    "bool",
    "break",
    "case",
    "catch",
    "char",
    "char16_t",
    "char32_t",
    "char8_t",
    "class",
    "co_await",
    "co_return",
    "co_yield",
    "compl",
    "concept",
    "const",
    "const_cast",
    "consteval",
    "constexpr",
    "constinit",
    "continue",
    "decltype",
    "default",
    "delete",
    "do",
    "double",
    "dynamic_cast",
    "else",
    "enum",
    "explicit",
    "export",
    "extern",
    "false",
    "float",
    "for",
    "friend",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "mutable",
    "namespace",
    "new",
    "noexcept",
    "not",
    "not_eq",
    "nullptr",
    "operator",
    "or",
    "or_eq",
    "private",
    "protected",
    "public",
    "register",
    "reinterpret_cast",
    "requires",
    "restrict",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "static_cast",
    "struct",
    "switch",
    "template",
    "this",
    "thread_local",
    "throw",
    "true",
    "try",
    "typedef",
    "typeid",
    "typename",
    "typeof",
    "typeof_unqual",
    "union",
    "unsigned",
    "using",
    "virtual",
    "void",
    "volatile",
    "wchar_t",
    "while",
    "xor",
    "xor_eq",
};

// The names the generated files use beside the design's own, in lower case
// (VHDL does not tell cases apart): the cores' and benches' ports, signals,
// constants, types, labels and the library names they call, the C
// headers' types and macros, and the CMSIS-DSP guard a name's guard or
// array would meet (ARM_MATH_H).
constexpr std::string_view kHdlNames[] = {
    "acc_bits",
    "accumulate",
    "arm_math",
    "arm_math_h",
    "bench",
    "boolean",
    "chain",
    "chain_array",
    "check",
    "checked",
    "clk",
    "coefficient",
    "coefficient_array",
    "cycle",
    "cycle_array",
    "cycle_record",
    "cycles",
    "defined",
    "dut",
    "failure",
    "falling_edge",
    "half",
    "half_up",
    "ieee",
    "image",
    "in_sample",
    "in_valid",
    "int16_t",
    "int32_t",
    "korvena_q15_t",
    "korvena_q31_t",
    "j",
    "line",
    "multiplied",
    "multiply",
    "natural",
    "ns",
    "numeric_std",
    "out_sample",
    "out_valid",
    "output",
    "positive",
    "product",
    "product_array",
    "q15_t",
    "q31_t",
    "ready",
    "resize",
    "result",
    "rising_edge",
    "round",
    "round_shift",
    "rounded",
    "rounded_bits",
    "rst",
    "rtl",
    "running",
    "sample",
    "script",
    "signed",
    "std",
    "std_logic",
    "std_logic_1164",
    "std_logic_vector",
    "string",
    "sum",
    "summed",
    "take",
    "taken",
    "text",
    "textio",
    "to_hstring",
    "to_integer",
    "to_signed",
    "unused_fraction",
    "value",
    "wide_sample",
    "work",
    "write",
    "writeline",
};
// The numbered ones: chain_0, product_3, coefficient_12 in Verilog.
constexpr std::string_view kNumberedHdlNames[] = {"chain_", "coefficient_", "product_"};

// Expects a name already in lower case. "chain_12" is caught, while "chain_1a" is not, since
// everything after the prefix must be a digit.
bool Numbered(std::string_view lower) {
  for (const std::string_view prefix : kNumberedHdlNames) {
    // The size must exceed the prefix's: all_of is true of an empty range, so a bare prefix would
    // otherwise count as numbered.
    if (lower.size() > prefix.size() && lower.starts_with(prefix) &&
        std::all_of(lower.begin() + static_cast<std::ptrdiff_t>(prefix.size()), lower.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return false;
}

// Works in 128 bits so that the magnitude of the least 32-bit tap, 2147483648, exists; negating it
// as an int32_t would overflow.
CoreSum Magnitude(CoreSum value) { return value < 0 ? -value : value; }

// A 64-bit pseudo-random sequence (xorshift64*): the same on every machine.
class Sequence {
 public:
  // Advances the state, so each call changes every later value. The state is kept apart from the
  // multiplied result, and the product wraps modulo 2^64, which unsigned arithmetic defines.
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // A sample of bits bits, uniform over all of them.
  std::int32_t Sample(std::int32_t bits) {
    // Takes the topmost bits of the draw. bits must be from 1 to 32: at 0 the shift would be by
    // 64, which is undefined, and beyond 32 the result would not fit its type.
    const auto pattern = static_cast<std::int64_t>(Next() >> (64 - bits));
    const std::int64_t top = std::int64_t{1} << (bits - 1);
    // Reads the pattern as two's complement. With 8 bits top is 128, so a pattern of 200 becomes
    // 200 - 256 = -56, and 100 stays 100.
    return static_cast<std::int32_t>(pattern >= top ? pattern - 2 * top : pattern);
  }

 private:
  // Must not be 0: the shifts and exclusive ors would keep a zero state at zero, and every draw
  // would be 0.
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

}  // namespace

// The order decides which problem is named when several apply: "case" is in all three keyword
// lists and gives VhdlKeyword. VHDL ignores case, so "Signal" is refused as well; Verilog and C do
// not, so "Module" passes. The names the files use are compared in lower case, because the same
// name may end up in VHDL.
NameProblem CheckDesignName(std::string_view name) {
  if (!IsIdentifier(name)) return NameProblem::NotAnIdentifier;
  const std::string lower = Lower(name);
  if (Listed(kVhdlKeywords, lower)) return NameProblem::VhdlKeyword;
  if (Listed(kVerilogKeywords, name)) return NameProblem::VerilogKeyword;
  if (Listed(kCKeywords, name)) return NameProblem::CKeyword;
  if (Listed(kHdlNames, lower) || Numbered(lower)) return NameProblem::UsedInFiles;
  return NameProblem::None;
}

// Both spans view constant arrays of static lifetime, so callers may keep them.
std::span<const std::string_view> HdlNames() { return kHdlNames; }
std::span<const std::string_view> NumberedHdlNames() { return kNumberedHdlNames; }

// Walks the taps once, gathering the bounds of the sum and giving each new magnitude a multiplier.
// Taps 5, -3, 5, 3 give products 5, -3 and a chain that uses product 0, 1, 0 and 1, the last one
// negated.
FirCore PlanFirCore(std::span<const std::int32_t> taps, FixedWords words) {
  FirCore core;
  core.taps.assign(taps.begin(), taps.end());
  // The words are brought within their limits before anything is derived from them: the
  // accumulator's width and the sample range below must use the input width the core really gets.
  core.words = WithinLimits(words);
  core.accumulatorBits = AccumulatorBits(taps, core.words.inputBits);
  // The range of a sample is not symmetric: with 8 input bits it runs from low = -128 to high =
  // 127, so the two bounds of the sum need separate treatment.
  const CoreSum high = (CoreSum{1} << (core.words.inputBits - 1)) - 1;
  const CoreSum low = -(CoreSum{1} << (core.words.inputBits - 1));
  std::map<CoreSum, std::int32_t> byMagnitude;  // |c| to its multiplier
  core.chain.resize(taps.size());
  for (std::size_t k = 0; k < taps.size(); ++k) {
    const CoreSum c = taps[k];
    core.magnitudeSum += Magnitude(c);
    // A positive tap adds most with the highest sample, a negative one with the lowest. Taps 3, -2
    // with 8 input bits give 3 * 127 + 2 * 128 = 637 here, and -3 * 128 - 2 * 127 = -638 for
    // least.
    core.greatest += c > 0 ? c * high : c * low;
    core.least += c > 0 ? c * low : c * high;
    // A zero tap keeps the default entry, product -1, and takes no multiplier, but its place in
    // the chain stays because it still delays the sum by one sample.
    if (c == 0) continue;
    // emplace leaves an entry that is already there alone, so a repeated magnitude finds its first
    // multiplier. The index offered is the size before the push below, which is where a new
    // product lands.
    const auto [at, added] =
        byMagnitude.emplace(Magnitude(c), static_cast<std::int32_t>(core.products.size()));
    if (added) core.products.push_back(taps[k]);
    const std::int32_t product = at->second;
    // The magnitudes are equal at this point, so a tap that differs from its product has the
    // opposite sign and must be subtracted.
    core.chain[k] = {product, taps[k] != core.products[static_cast<std::size_t>(product)]};
  }
  return core;
}

// Needs only the count, so a design that is too long can be turned down before its taps are worked
// out.
CoreRefusal RefuseCore(std::int32_t count) {
  return count > kMaxCoreCount ? CoreRefusal::TooLong : CoreRefusal::None;
}

CoreRefusal RefuseCore(const FirCore& core) {
  if (const CoreRefusal refusal = RefuseCore(core.Count()); refusal != CoreRefusal::None) {
    return refusal;
  }
  // Zero taps add no product, so this is empty when all of them are 0, and also when there are no
  // taps.
  if (core.products.empty()) return CoreRefusal::ZeroTaps;
  // -2^(A-1) <= acc < 2^(A-1) <= 2^(s-1): acc + 2^(s-1) lies in 0 .. 2^s - 1.
  if (core.RoundingShift() >= core.accumulatorBits) return CoreRefusal::ZeroOutput;
  return CoreRefusal::None;
}

// count matters to TooLong alone; the two other refusals take their numbers from core.
std::string CoreRefusalMessage(CoreRefusal refusal, std::int32_t count, const FirCore* core) {
  switch (refusal) {
    case CoreRefusal::None: return {};
    case CoreRefusal::TooLong:
      return "FIR jezgro se pravi za najviše " + std::to_string(kMaxCoreCount) +
             " koeficijenata (" + std::to_string(kMaxCoreCount / 2) +
             " množača); ovaj dizajn ih ima " + std::to_string(count) + ".";
    case CoreRefusal::ZeroTaps:
      return "Svi koeficijenti su u riječi od " +
             std::to_string(core != nullptr ? core->words.taps.bits : 0) +
             " bita nula: jezgro bi uvijek davalo 0. Uzmite dužu riječ ili skaliranje 2^k.";
    case CoreRefusal::ZeroOutput:
      // The text is built from the core's widths, so without a core there is nothing to say and
      // the result is empty.
      if (core == nullptr) return {};
      // The output is at the input's scale whatever the coefficients' scaling:
      // only a wider input gives it steps small enough.
      return "Izlaz jezgra bi uvijek bio 0: akumulator od " +
             std::to_string(core->accumulatorBits) + " bita dijeli se sa 2^" +
             std::to_string(core->RoundingShift()) +
             ", pa je svaki izlaz manji od pola koraka ulaza. Uzmite širi ulaz.";
  }
  return {};
}

std::vector<BenchCycle> BenchStimulus(const FirCore& core) {
  const std::int32_t bits = core.words.inputBits;
  // Shifted in 64 bits: with 32 input bits, 2^31 does not fit a 32-bit int, though full,
  // 2147483647, does.
  const auto full = static_cast<std::int32_t>((std::int64_t{1} << (bits - 1)) - 1);
  const auto low = static_cast<std::int32_t>(-(std::int64_t{1} << (bits - 1)));
  const std::size_t n = core.taps.size();
  // Local and always started from the same state, so a core gets the same cycles at every call. An
  // extra draw anywhere changes all the random samples after it.
  Sequence random;
  std::vector<BenchCycle> cycles;
  const auto take = [&](std::int32_t sample) { cycles.push_back({false, true, sample}); };
  // Drives a random sample with valid low: a core that took it regardless would show wrong sums
  // later, which a constant 0 might hide.
  const auto gap = [&] { cycles.push_back({false, false, random.Sample(bits)}); };
  // Valid is high as well, so a core that lets in_valid win over reset gives an output too many.
  const auto reset = [&] { cycles.push_back({true, true, random.Sample(bits)}); };

  reset();
  reset();
  // The impulse: the taps themselves, at full scale.
  take(full);
  // With the zeros the impulse takes n cycles and passes every tap; it has left the filter when
  // the step begins.
  for (std::size_t i = 1; i < n; ++i) take(0);
  // The step.
  for (std::size_t i = 0; i < n; ++i) take(full);
  // x[n - k] = +-full scale with the sign of c_k, the last sample x[n] for
  // c_0: acc[n] reaches greatest, then least.
  for (const bool positive : {true, false}) {
    // Runs from the last tap to the first, since the oldest sample meets the last tap. The test
    // comes before the decrement, so the unsigned index ends the loop at 0. For taps 3, -2 and 8
    // input bits the first pass sends -128 and then 127, which gives 637, the greatest sum.
    for (std::size_t i = n; i-- > 0;) {
      const std::int32_t c = core.taps[i];
      take(c == 0 ? 0 : (c > 0) == positive ? full : low);
    }
  }
  // Pseudo-random samples, three in four cycles on average; one gap longer
  // than the pipeline, then a reset with samples in it.
  const std::size_t length = std::max<std::size_t>(2 * n, 64);
  for (std::size_t i = 0; i < length; ++i) {
    if (i == length / 4) {
      // Five empty cycles outlast the pipeline's three: out_valid has to fall, and the chain has
      // to keep its sums until the next sample.
      for (std::int32_t j = 0; j < kCoreLatency + 2; ++j) gap();
    }
    if (i == length / 2) {
      // These samples are forced, not left to chance, so that the pipeline is surely full when the
      // reset comes and outputs are there to be dropped.
      for (std::int32_t j = 0; j < kCoreLatency; ++j) take(random.Sample(bits));
      reset();
      reset();
    }
    if (random.Next() % 4 == 0) {
      gap();
    } else {
      take(random.Sample(bits));
    }
  }
  // The last sample's output is due three clocks after it was taken; the further cycles check that
  // nothing follows it.
  for (std::int32_t j = 0; j < kCoreLatency + 2; ++j) gap();
  return cycles;
}

// Both queues keep exactly kCoreLatency entries from here on, the oldest in front; a slot without
// a sample is marked false in pending_.
BenchModel::BenchModel(const FirCore& core)
    : filter_(core.taps, core.words),
      due_(static_cast<std::size_t>(kCoreLatency), 0),
      pending_(static_cast<std::size_t>(kCoreLatency), false) {}

BenchAnswer BenchModel::Next(const BenchCycle& cycle) {
  // pending_[0] holds the sample taken kCoreLatency - 1 cycles ago, the last
  // the one taken in the cycle before: the first is due at this edge.
  BenchAnswer answer;
  // Read before the queues move on. A sample taken in cycle 10 enters at the back, is in front
  // after cycle 12 and is answered in cycle 13. A reset in that very cycle suppresses it.
  if (pending_.front() && !cycle.reset) answer = {true, due_.front()};
  std::rotate(pending_.begin(), pending_.begin() + 1, pending_.end());
  std::rotate(due_.begin(), due_.begin() + 1, due_.end());
  // The rotation has brought the slot just answered to the back; left as it is, it would be
  // answered again three cycles later.
  pending_.back() = false;
  due_.back() = 0;
  // Comes before the valid test and returns, so a sample offered during reset is not taken. due_
  // may keep old numbers, since they are read only where pending_ is true.
  if (cycle.reset) {
    filter_.Reset();
    std::fill(pending_.begin(), pending_.end(), false);
    return answer;
  }
  if (cycle.valid) {
    pending_.back() = true;
    // The filter steps only for samples taken, so a gap delays outputs but does not change the
    // sums: n counts samples, not clocks.
    due_.back() = filter_.Step(cycle.sample);
  }
  return answer;
}

// Follows the sections of BenchStimulus, which for 100 taps gives 617 cycles, and adds an
// allowance for the text around them: 2 + 400 + 200 + 12 + 120 = 734. If the stimulus changes
// length, this must follow. A negative count is taken as 0.
std::int64_t BenchLines(std::int32_t count) {
  const std::int64_t n = std::max(count, 0);
  return 2 + 4 * n + std::max<std::int64_t>(2 * n, 64) + std::int64_t{4} * kCoreLatency + 120;
}

// Expects UTF-8 and works through it a character at a time: "š≤" becomes "s<=".
std::string AsciiText(std::string_view text) {
  // The characters beyond ASCII that the comments hold, spelled in it.
  static const std::pair<std::string_view, std::string_view> kSpelled[] = {
      {"č", "c"},  {"ć", "c"},    {"đ", "dj"}, {"š", "s"},      {"ž", "z"},    {"Č", "C"},
      {"Ć", "C"},  {"Đ", "Dj"},   {"Š", "S"},  {"Ž", "Z"},      {"β", "beta"}, {"≤", "<="},
      {"≥", ">="}, {"·", "*"},    {"−", "-"},  {"–", "-"},      {"—", "-"},    {"…", "..."},
      {"→", "->"}, {"„", "\""},   {"“", "\""}, {"”", "\""},     {"π", "pi"},   {"²", "^2"},
      {"×", "x"},  {"°", " deg"}, {"µ", "u"},  {"\u00a0", " "},
  };
  std::string ascii;
  // Only a first guess: the result can outgrow the text, as the two bytes of "°" become the four
  // of " deg", and the string then grows by itself.
  ascii.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ascii.push_back(text[i++]);
      continue;
    }
    bool spelled = false;
    for (const auto& [from, to] : kSpelled) {
      // Each entry is one whole character and none begins another, so the order of the table does
      // not affect the result. The view's substr copies nothing.
      if (text.substr(i).starts_with(from)) {
        ascii.append(to);
        i += from.size();
        spelled = true;
        break;
      }
    }
    if (spelled) continue;
    // Any other character: its lead byte and continuation bytes as one '?'.
    ascii.push_back('?');
    // Steps over one byte whatever it is, so a stray continuation byte also becomes a '?' and the
    // loop cannot stall on malformed text.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return ascii;
}

}  // namespace korvena
