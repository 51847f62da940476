/*
 * Turns a FirCore into number literals, chain expressions and explanatory comment lines, and
 * starts the writing of the core or its bench. The two public entry points put the caller's
 * comment first, append the derived one, and hand the joined lines with the core to the writer for
 * the chosen language. That writer calls back into the helpers here for digits, register updates
 * and comment output. No state is kept between calls; everything is read from the core, and the
 * bool coming back is the sink's success passed up through each layer.
 */
#include "hdl_text.h"

#include <algorithm>

namespace korvena {
namespace hdl {
namespace {

// "1 bit", "21 bit", "2 bita", "11 bita".
std::string Bits(std::int64_t count) {
  // The second test covers every count ending in 11, so 111 also gets "bita" while 101 gets "bit".
  return std::to_string(count) + (count % 10 == 1 && count % 100 != 11 ? " bit" : " bita");
}

// 2^(bits-1) - 1 and -2^(bits-1): the full scale of a sample of bits bits.
std::string High(std::int32_t bits) { return Decimal((CoreSum{1} << (bits - 1)) - 1); }
// The shift comes before the minus: for 16 bits, 1 << 15 = 32768 becomes -32768, one further from
// zero than High's 32767. The 1 is a CoreSum so that the shift isn't done in int. bits must be at
// least 1.
std::string Low(std::int32_t bits) { return Decimal(-(CoreSum{1} << (bits - 1))); }

}  // namespace

std::string Decimal(CoreSum value) {
  // The loop below writes nothing for 0, which would leave an empty string.
  if (value == 0) return "0";
  // Saved now because the loop runs value down to 0 and the sign is lost with it.
  const bool negative = value < 0;
  // Digit by digit from the remainders, which keep the sign of value.
  std::string digits;
  while (value != 0) {
    // Division truncates toward zero, so -305 yields -5, 0 and -3. Only the single digit is
    // negated, never value itself, whose lowest possible value has no positive counterpart.
    const auto digit = static_cast<int>(value % 10);
    digits.push_back(static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    value /= 10;
  }
  // The sign is pushed last because the text is still back to front: "503-" turns into "-305".
  if (negative) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::string Hex(CoreSum value, std::int32_t bits) {
  // Rounded up to whole digits: 16 bits take 4 digits, 17 take 5.
  const int digits = (bits + 3) / 4;
  std::string text(static_cast<std::size_t>(digits), '0');
  // The pattern of value's low bits; a right shift of a negative value keeps
  // its sign bits, which the mask of the first digit drops.
  for (int i = 0; i < digits; ++i) {
    // Digit 0 is the most significant, so its low bit sits highest: with 5 digits it is bit 16,
    // and the last digit starts at bit 0.
    const int low = 4 * (digits - 1 - i);
    int nibble = static_cast<int>((value >> low) & 0xF);
    // Only the first digit can reach past bits. For 17 bits it starts at 16 and keeps one bit, so
    // -1 gives "1FFFF" and not "FFFFF", which would be too wide for its literal.
    if (low + 4 > bits) nibble &= (1 << (bits - low)) - 1;
    text[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[nibble];
  }
  return text;
}

// k must be below core.chain.size(). The result is only the right-hand side; the caller writes the
// assignment around it.
std::string ChainStep(const FirCore& core, std::size_t k, const ChainNames& names) {
  const CoreTap& tap = core.chain[k];
  const bool last = k + 1 == core.chain.size();
  // A negative product index marks a tap without a multiplier. Its register must still take over
  // its neighbour's sum, or every later tap would see the sample one step too early.
  if (tap.product < 0) return last ? names.zero : names.chain(k + 1);
  const std::string product = names.product(static_cast<std::size_t>(tap.product));
  // Taps of equal magnitude share one product, so the sign is applied here and not in the
  // multiplier.
  if (last) return tap.negated ? "-" + product : product;
  return names.chain(k + 1) + (tap.negated ? " - " : " + ") + product;
}

std::string TapsOf(const FirCore& core, std::size_t j) {
  std::string taps;
  for (std::size_t k = 0; k < core.chain.size(); ++k) {
    // The cast makes this a signed comparison, so a tap marked with a negative index matches no
    // product.
    if (core.chain[k].product != static_cast<std::int32_t>(j)) continue;
    if (!taps.empty()) taps += ", ";
    taps += (core.chain[k].negated ? "-c_" : "c_") + std::to_string(k);
  }
  return taps;
}

std::vector<std::string> CoreComment(const FirCore& core, std::string_view name) {
  const FixedWords& words = core.words;
  // These values come from the core itself, so the comment's figures stay in step with the ones
  // the writer uses for widths and shifts.
  const std::int32_t n = core.Count();
  const std::int32_t a = core.accumulatorBits;
  const std::int32_t s = core.RoundingShift();
  const std::int32_t r = core.RoundedBits();
  const std::string x = std::to_string(words.inputBits);
  const std::string w = std::to_string(words.outputBits);
  const std::string latency = std::to_string(kCoreLatency);
  const std::string high = High(words.inputBits);
  const std::string low = Low(words.inputBits);
  std::vector<std::string> lines = {
      "FIR jezgro " + std::string(name) + ": transponovani oblik, cetiri registarska stepena.",
      "Ulaz in_sample: X = " + x + " bita, dvojni komplement; izlaz out_sample: W = " + w +
          " bita.",
      "Uzorak se uzima na rastucoj ivici clk kad su rst = 0 i in_valid = 1; out_valid je 1",
      "tacno L = " + latency +
          " takta kasnije, i out_sample tada drzi izlaz tog uzorka, osim ako je",
      "rst = 1 na nekoj ivici izmedju. Uzorak moze doci na svaki takt ili s prazninama",
      "bilo koje duzine (in_sample se tada ne cita). rst je sinhroni, aktivan na 1, i",
      "brise sve: uzete uzorke, protocnu liniju i out_valid.",
      "",
      "Koeficijenti c_k su cijeli brojevi koje za istu rijec daje --format coe:",
      "B = " + std::to_string(words.taps.bits) + " bita, pomak = " +
          std::to_string(words.taps.shift) + ". Mnozaca: " + std::to_string(core.products.size()) +
          ", jedan za svaku razlicitu velicinu |c_k| (najvise",
      "ceil(N/2) = " + std::to_string((n + 1) / 2) + " za simetricne koeficijente), i N = " +
          std::to_string(n) + " registara akumulatora u lancu.",
      "",
      "Akumulator: A = " + Bits(a) + ", iz koeficijenata i X:",
      "  sum |c_k| = " + Decimal(core.magnitudeSum),
      "  najveci acc[n] = sum c_k * " + high + " za c_k > 0 + sum c_k * (" + low +
          ") za c_k < 0 = " + Decimal(core.greatest),
      "  najmanji acc[n] = sum c_k * (" + low + ") za c_k > 0 + sum c_k * " + high +
          " za c_k < 0 = " + Decimal(core.least),
      "  -2^" + std::to_string(a - 1) + " <= najmanji i najveci <= 2^" + std::to_string(a - 1) +
          " - 1, a " + Bits(a - 1) + " ih ne bi drzalo.",
      "  Svaki registar lanca drzi zbir nekih od istih clanova c_k * x, pa ostaje u",
      "  istim granicama: nista se nigdje ne prelijeva. Ulaz najgoreg slucaja",
      "  testne klupe dostize obje granice.",
      "",
      "Izlaz: y[n] = clamp(floor((acc[n] + 2^(s-1)) / 2^s), -2^(W-1), 2^(W-1) - 1),",
      "  s = B - 1 + pomak = " + std::to_string(s) +
          ": acc[n] zaokruzen pola navise na skalu ulaza, pa",
      "  ogranicen na W bita. Zaokruzen ima A - s + 1 = " + Bits(r) +
          (words.outputBits < r
               ? ": W = " + w + " < " + std::to_string(r) + ", pa se ogranicava."
               : ": W = " + w + " >= " + std::to_string(r) + ", pa se nikad ne ogranicava."),
      "",
      "N = " + std::to_string(n),
      "B = " + std::to_string(words.taps.bits),
      "shift = " + std::to_string(words.taps.shift),
      "X = " + x,
      "W = " + w,
      "accumulator = " + std::to_string(a),
      "L = " + latency,
      "multipliers = " + std::to_string(core.products.size()),
  };
  // An empty string in the list becomes a bare comment mark when written. The "key = value" lines
  // stay at the end so that a caller can add more of them.
  return lines;
}

std::vector<std::string> BenchComment(const FirCore& core, std::string_view name,
                                      std::size_t cycles) {
  std::vector<std::string> lines = {
      "Testna klupa jezgra " + std::string(name) + ": " + std::to_string(cycles) +
          " taktova. Pobuda: reset (s ponudjenim",
      "uzorkom, koji se ne uzima), impuls pune skale, skok, ulazi najgoreg slucaja",
      "oba znaka (x[n-k] = sign(c_k) * puna skala), pseudoslucajni niz s prazninama",
      "u in_valid (od jednog takta i jednom duzom od protocne linije) i reset usred",
      "niza. Poslije svake ivice provjerava out_valid, a out_sample kad je out_valid",
      "1, prema vrijednostima koje je izracunao Korvenin model jezgra bit po bit.",
      "Uspjeh ispisuje PASS i broj provjerenih izlaza; prva razlika ispisuje izlaz,",
      "takt, dobijeno i ocekivano, i zavrsava s greskom.",
      "",
  };
  // The temporary vector lives until the loop ends, and the non-const reference lets its strings
  // be moved out.
  for (std::string& line : CoreComment(core, name)) lines.push_back(std::move(line));
  // Follows the core's last "key = value" line directly, so the count joins that block.
  lines.push_back("cycles = " + std::to_string(cycles));
  return lines;
}

bool WriteCommentLines(ReportSink& sink, std::string_view mark,
                       const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // An empty line gets the mark alone, which avoids a trailing space. The first refused line
    // ends the loop, so nothing after it is offered to the sink.
    if (!sink.Line(line.empty() ? std::string(mark) : std::string(mark) + " " + line)) {
      return false;
    }
  }
  return true;
}

}  // namespace hdl

bool WriteFirCore(const FirCore& core, HdlLanguage language, std::string_view name,
                  std::span<const std::string> comment, ReportSink& sink) {
  std::vector<std::string> lines(comment.begin(), comment.end());
  // A blank line separates the caller's comment from the derived one; without a caller's comment
  // the text starts directly.
  if (!lines.empty()) lines.emplace_back();
  for (std::string& line : hdl::CoreComment(core, name)) lines.push_back(std::move(line));
  // Every value other than Vhdl selects Verilog.
  return language == HdlLanguage::Vhdl ? hdl::WriteVhdlCore(core, name, lines, sink)
                                       : hdl::WriteVerilogCore(core, name, lines, sink);
}

bool WriteFirBench(const FirCore& core, HdlLanguage language, std::string_view name,
                   std::span<const std::string> comment, ReportSink& sink) {
  // Built once and used for both the count in the comment and the script itself, so the two can't
  // disagree.
  const std::vector<BenchCycle> cycles = BenchStimulus(core);
  std::vector<std::string> lines(comment.begin(), comment.end());
  if (!lines.empty()) lines.emplace_back();
  for (std::string& line : hdl::BenchComment(core, name, cycles.size())) {
    lines.push_back(std::move(line));
  }
  return language == HdlLanguage::Vhdl ? hdl::WriteVhdlBench(core, name, lines, cycles, sink)
                                       : hdl::WriteVerilogBench(core, name, lines, cycles, sink);
}

}  // namespace korvena
