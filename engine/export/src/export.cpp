// The export formats of a design, each written in one place.
//
// References:
//   [CMSIS] CMSIS-DSP, arm_fir_init_q15/q31: coefficients in time-reversed
//           order; arm_fir_init_q15 takes an even number of taps, at least 4.
#include "korvena/export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "korvena/fixed_point.h"

namespace korvena {
namespace {

// The name details give the design, as CheckDesignName takes it.
std::string NameOf(const ExportDetails& details) {
  // A name that fails CheckDesignName does not fail the export: kDefaultDesignName takes its
  // place. The writers paste the result straight into guards, identifiers and comments, so this is
  // the one place that stands between details.name and the generated source.
  return CheckDesignName(details.name) == NameProblem::None ? details.name
                                                            : std::string(kDefaultDesignName);
}

// Changes the ASCII letters a to z and leaves every other byte as it is, whatever the locale:
// "fir_1a" gives "FIR_1A".
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// A double that reads back as itself: 17 significant digits, as %.17g.
std::string Double17(double value) {
  // The longest result, such as "-1.2345678901234567e-308", takes 24 characters, so 32 are enough
  // and the error code of to_chars needs no check. to_chars also ignores the locale, so the
  // decimal separator is a point on every machine.
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr};
}

// A float constant that reads back as itself: 9 significant digits, with a
// point or an exponent before the suffix, as C wants ("1.0f", not "1f").
std::string FloatLiteral(double value) {
  // The value is rounded to float before it is printed, so the 9 digits are those of the float and
  // not of the double.
  char text[32];
  std::string literal(text, std::to_chars(text, text + sizeof text, static_cast<float>(value),
                                          std::chars_format::general, 9)
                                .ptr);
  // 1.0 prints as "1" and becomes "1.0f"; 0.5 has its point and 1e-05 its exponent, so they gain
  // just the suffix. Infinities and NaN are left without ".0".
  if (std::isfinite(value) && literal.find_first_of(".e") == std::string::npos) literal += ".0";
  return literal + "f";
}

// The taps an export writes: a design's, worked out one by one as they are
// written, or given.
class Taps {
 public:
  // Keeps a pointer to plan, so the plan must outlive this object. Taps are generated on demand
  // and not stored, which keeps memory flat for long filters.
  Taps(const DesignRequest& request, const DesignPlan& plan)
      : plan_(&plan), generator_(std::in_place, request.Kind, plan), count_(plan.count) {}
  // Borrows the caller's array, which must outlive this object. The length is cut to the largest
  // int32_t, as the tap indices are of that type.
  explicit Taps(std::span<const double> given)
      : given_(given),
        count_(static_cast<std::int32_t>(std::min<std::size_t>(
            given.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())))) {}

  // The number of taps of the filter itself. What a file stores may be more: see StoredCount,
  // which adds padding for Q15.
  std::int32_t count() const { return count_; }
  // Tap k, 0 <= k < count().
  double At(std::int32_t k) const {
    // Neither branch checks k here, so the caller keeps to the range above.
    return generator_ ? generator_->At(k) : given_[static_cast<std::size_t>(k)];
  }
  // The design's plan; null for taps given.
  const DesignPlan* plan() const { return plan_; }
  // True when h[k] == h[N-1-k] exactly, as a design's are; O(N) for taps given.
  bool Symmetric() const {
    // Generated taps are taken as symmetric without being computed, so this answer costs nothing
    // for a design.
    if (generator_) return true;
    const std::size_t n = given_.size();
    // Compares pairs from the ends inward: five taps need two comparisons, and the middle one, its
    // own mirror, is left out. No taps or a single one count as symmetric.
    for (std::size_t k = 0; k < n / 2; ++k) {
      // Written as a negated equality so that a NaN in a pair, which equals nothing, makes the
      // taps asymmetric.
      if (!(given_[k] == given_[n - 1 - k])) return false;
    }
    return true;
  }

 private:
  // Also serves as the mark that tells a design from given taps: Description and the JSON writers
  // test it for null.
  const DesignPlan* plan_ = nullptr;
  // Holds a value for a design and is empty for given taps; At and Symmetric choose their branch
  // by it.
  std::optional<CoefficientGenerator> generator_;
  std::span<const double> given_;
  std::int32_t count_;
};

// The comment of an export, one line each, without comment marks: the
// report's head, the delay and what the design attains, and for fixed point
// how the integers are read and laid out.
std::vector<std::string> Description(ExportFormat format, const DesignRequest& request,
                                     const Taps& taps, const DesignSummary* figures,
                                     WordFormat word, std::string_view name = {}) {
  // The text is built as plain lines so that each writer can put its own mark before them: " * "
  // in C, "%" in Octave, "--" in VHDL and MIF, ";" in COE.
  std::vector<std::string> lines = {taps.plan() != nullptr
                                        ? "FIR filtar projektovan metodom prozora (Korvena)"
                                        : "FIR filtar zadanih koeficijenata, izmjeren (Korvena)"};
  // The files of integers alone name the design in their comment.
  if (ExportFormatOf(format).named && ExportFormatOf(format).anyWord && !IsFirCore(format) &&
      format != ExportFormat::Vhdl) {
    lines.push_back("Naziv: " + std::string(name));
  }
  // An empty string is a blank line of the comment; the writers print the mark alone for it, with
  // no trailing space.
  lines.emplace_back();
  // The report's own lines on the request and the design.
  for (std::string& line : RequestEcho(request)) lines.push_back(std::move(line));
  if (taps.plan() != nullptr) {
    for (std::string& line : PlanEcho(*taps.plan(), ".")) lines.push_back(std::move(line));
  } else {
    lines.emplace_back("  Koeficijenti: zadani, bez prozora");
    lines.push_back("  Broj koeficijenata: " + std::to_string(taps.count()));
  }
  // Null figures mean that nothing was measured, and the comment says so instead of leaving the
  // attenuation out.
  if (figures == nullptr) {
    lines.emplace_back("  Postignuto slabljenje: nije izmjereno");
  } else {
    // A design too long to measure states only that.
    if (figures->attained.unmeasured != Unmeasured::TooLong) {
      lines.push_back("  " + DelayLine(*figures, "."));
    }
    lines.push_back("  " + AttainedLine(*figures, "."));
  }
  lines.emplace_back();
  // The plain fixed-point reading holds just for an unshifted word. A Q15 or Q31 word with a shift
  // falls to the next branch, whose formula includes the factor 2^k.
  if (ExportFormatOf(format).fixed && word.shift == 0) {
    const std::string label = WordLabel(word);
    const auto scale = static_cast<std::int64_t>(WordScale(word));
    lines.push_back(label + ": vrijednost = cijeli broj / " + std::to_string(scale) +
                    ", zaokruženo na najbliži i ograničeno na " + std::to_string(-scale) + ".." +
                    std::to_string(scale - 1) + ".");
  } else if (StoresIntegers(format)) {
    // Worked out in 64 bits, because a 32-bit word needs 2^31, which an int32_t cannot hold. For
    // 18 bits top is 131072 and the stated range is -131072..131071.
    const auto top = static_cast<std::int64_t>(1) << (word.bits - 1);
    lines.push_back("Riječ od " + std::to_string(word.bits) +
                    " bita, pomak k = " + std::to_string(word.shift) +
                    ": cijeli broj = vrijednost * 2^" + std::to_string(word.bits - 1) + " * 2^" +
                    std::to_string(word.shift) + ", zaokruženo na najbliži i ograničeno na " +
                    std::to_string(-top) + ".." + std::to_string(top - 1) + ".");
    // The core shifts its output itself.
    if (word.shift > 0 && !IsFirCore(format)) {
      // The noun follows the Bosnian rule for numbers: 1 and 21 take "bit", while 2, 5 and 11 take
      // "bita".
      lines.push_back("Izlaz filtra treba pomjeriti udesno za " + std::to_string(word.shift) +
                      (word.shift % 10 == 1 && word.shift % 100 != 11 ? " bit" : " bita") +
                      " (podijeliti sa 2^" + std::to_string(word.shift) + ").");
    }
  }
  if (ExportFormatOf(format).fixed) {
    // Rests on the same Symmetric() test by which WriteC picks the order of the array. The two
    // must stay in step, or the comment would describe another order than the one written.
    lines.emplace_back(taps.Symmetric()
                           ? "CMSIS-DSP uzima koeficijente obrnutim redom; filtar je simetričan, "
                             "pa je to isti niz."
                           : "CMSIS-DSP uzima koeficijente obrnutim redom; filtar nije "
                             "simetričan, pa su zapisani obrnutim redom, od h[N-1] do h[0].");
    // Zero except for Q15, the one format StoredCount pads. Three taps are stored as 4, so one
    // zero; a single tap gets three.
    const std::int64_t zeros = StoredCount(format, taps.count()) - taps.count();
    if (zeros > 0) {
      // One sentence spread over two comment lines. The singular and plural forms must agree
      // across both, so each tests zeros == 1 for itself.
      lines.push_back("arm_fir_init_q15 traži paran broj koeficijenata, najmanje 4: na početak " +
                      (zeros == 1 ? std::string("je dodana jedna nula")
                                  : "su dodane " + std::to_string(zeros) + " nule") +
                      ",");
      lines.push_back(std::string(zeros == 1 ? "koju CMSIS-DSP uzima posljednju"
                                             : "koje CMSIS-DSP uzima posljednje") +
                      ", pa kašnjenje ostaje kako je navedeno.");
    }
  } else if (format == ExportFormat::CFloat) {
    // Nine significant digits are enough to give back any float exactly, which is what makes this
    // statement true of FloatLiteral's output.
    lines.emplace_back("Vrijednosti su zapisane sa 9 značajnih cifara: pročitane nazad daju");
    lines.emplace_back("tačno vrijednosti projekta zaokružene na float.");
  } else if (!StoresIntegers(format)) {
    // The same promise for Double17: seventeen significant digits identify any double.
    lines.emplace_back("Vrijednosti su zapisane sa 17 značajnih cifara: pročitane nazad daju");
    lines.emplace_back(taps.plan() != nullptr ? "tačno vrijednosti projekta (double)."
                                              : "tačno zadane vrijednosti (double).");
  }
  // Done last, so that it covers every line gathered above, the echoed request and the name
  // included.
  if (ExportFormatOf(format).ascii) {
    for (std::string& line : lines) line = AsciiText(line);
  }
  return lines;
}

// Writes lines in order; false as soon as the sink stops.
class Writer {
 public:
  // Holds the sink by reference; one Writer serves a whole file, so that its state covers all of
  // that file's lines.
  explicit Writer(ReportSink& sink) : sink_(sink) {}
  // Once a line is refused, ok_ stays false and the sink is not called again. The writers can
  // therefore ignore the result of single lines: the last call returns true only if every line
  // before it was taken too. Checks before and inside the loops just save the work of computing
  // taps nobody will receive.
  bool operator()(std::string_view line) { return ok_ = ok_ && sink_.Line(line); }
  bool ok() const { return ok_; }

 private:
  ReportSink& sink_;
  bool ok_ = true;
};

// Writes a self-contained C header: comment, include guard, for Q15 and Q31 the element type, then
// the length macro and the array. The four C formats differ in type, in literal form and, for
// fixed point, in padding and order.
bool WriteC(ExportFormat format, const DesignRequest& request, const Taps& taps,
            const DesignSummary* figures, ReportSink& sink, WordFormat word,
            const std::string& name) {
  Writer line(sink);
  // Guard, macro and array all derive from one name: "lowpass" gives LOWPASS_H, LOWPASS_TAPS and
  // the array lowpass. Two headers of the same name shut each other out when included together.
  const std::string guard = Upper(name) + "_H";
  const std::string length = Upper(name) + "_TAPS";
  const auto fixed = ExportFormatOf(format).fixed;
  const std::vector<std::string> description = Description(format, request, taps, figures, word);
  line("/*");
  for (const std::string& text : description) {
    if (!line(text.empty() ? " *" : " * " + text)) return false;
  }
  line(" */");
  line("#ifndef " + guard);
  line("#define " + guard);
  line("");
  std::string type = format == ExportFormat::CFloat ? "float" : "double";
  if (fixed) {
    type = fixed == FixedPoint::Q15 ? "q15_t" : "q31_t";
    // CMSIS-DSP's types, unless its header (arm_math_types.h, or arm_math.h
    // before it, by any of their include guards) or another of these headers
    // has given them already: C99 refuses a typedef given twice.
    const std::string own = fixed == FixedPoint::Q15 ? "KORVENA_Q15_T" : "KORVENA_Q31_T";
    // Needed for int16_t and int32_t in the typedef below.
    line("#include <stdint.h>");
    // The trailing backslash joins this line to the next into a single #if, so the two must stay
    // adjacent.
    line("#if !defined(" + own +
         ") && !defined(ARM_MATH_TYPES_H_) && !defined(_ARM_MATH_TYPES_H) && \\");
    line("    !defined(ARM_MATH_H) && !defined(_ARM_MATH_H)");
    // Marks the type as given, so that a second exported header of the same type in one
    // translation unit skips its typedef.
    line("#define " + own);
    line("typedef " + std::string(fixed == FixedPoint::Q15 ? "int16_t" : "int32_t") + " " + type +
         ";");
    line("#endif");
    line("");
  }
  // The macro gives the length of the array, padding included, since that is the number the
  // CMSIS-DSP init function must be told. Three Q15 taps give a macro of 4.
  const std::int64_t stored = StoredCount(format, taps.count());
  line("#define " + length + " " + std::to_string(stored));
  line("");
  line("static const " + type + " " + name + "[" + length + "] = {");
  // Stops before Symmetric(), which walks all given taps, and before the first tap is computed.
  if (!line.ok()) return false;
  // Padding zeros lead the array: read in reverse, they end the filter. CMSIS-DSP's
  // order is time reversed, the same array for symmetric taps; others (antisymmetric
  // ones) are written in it.
  const std::int64_t zeros = stored - taps.count();
  // Applies to fixed point alone; float and double arrays keep the order h[0] to h[N-1], symmetric
  // or not.
  const bool reversed = fixed && !taps.Symmetric();
  std::string text;
  // Given Q15 taps {a, b, c} that are not symmetric have stored = 4 and zeros = 1, and come out as
  // 0, c, b, a. The counter has 64 bits because padding an odd count of 2147483647 gives
  // 2147483648 elements.
  for (std::int64_t k = 0; k < stored; ++k) {
    // Negative while k is still in the padding; the conditional below tests k < zeros first, so
    // such an index never reaches At.
    const auto index = static_cast<std::int32_t>(k - zeros);
    const double value = k < zeros  ? 0.0
                         : reversed ? taps.At(taps.count() - 1 - index)
                                    : taps.At(index);
    text = "    ";
    if (fixed) {
      // Padding passes through Quantise like any tap, as the value 0.0.
      const std::int32_t integer = Quantise(value, word);
      // The most negative Q31 has no literal of its own: -2147483647 - 1.
      text += integer == INT32_MIN ? "(-2147483647 - 1)" : std::to_string(integer);
    } else {
      text += format == ExportFormat::CFloat ? FloatLiteral(value) : Double17(value);
    }
    // Compares with stored and not with the tap count, as the padding belongs to the list.
    if (k + 1 < stored) text += ',';
    if (!line(text)) return false;
  }
  line("};");
  line("");
  return line("#endif /* " + guard + " */");
}

// Plain data: no comment, no request and no figures, with the taps in design order, numbered from
// 0.
bool WriteCsv(const Taps& taps, ReportSink& sink) {
  Writer line(sink);
  if (!line("index,value")) return false;
  for (std::int32_t k = 0; k < taps.count(); ++k) {
    if (!line(std::to_string(k) + "," + Double17(taps.At(k)))) {
      return false;
    }
  }
  // Reached only when every line was taken, since each call above is checked.
  return true;
}

// Writes the object a line at a time. Its order matters for the punctuation: every member before
// "taps" ends in a comma, and the array closes the object without one.
bool WriteJson(const DesignRequest& request, const Taps& taps, const DesignSummary* figures,
               ReportSink& sink) {
  Writer line(sink);
  // Adds the comma itself, so it suits any member except the last. The value goes in as it stands;
  // strings must be passed through quoted first.
  const auto field = [](std::string_view name, const std::string& value) {
    return "  \"" + std::string(name) + "\": " + value + ",";
  };
  // Adds the quotes but escapes nothing, so it is fit just for text without quotes, backslashes or
  // control characters, such as the fixed names used here.
  const auto quoted = [](std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
  };
  line("{");
  line("  \"program\": \"Korvena\",");
  std::string echo = "  \"request\": {\"kind\": " + quoted(FilterName(request.Kind)) +
                     ", \"fs_hz\": " + std::to_string(request.Fs) +
                     ", \"f1_hz\": " + std::to_string(request.F1);
  // The second frequency is written for band filters alone; for the other kinds the key is absent,
  // not null.
  if (IsBandKind(request.Kind)) echo += ", \"f2_hz\": " + std::to_string(request.F2);
  echo += ", \"df_hz\": " + std::to_string(request.Df) +
          ", \"attenuation_db\": " + std::to_string(request.Attenuation) + "},";
  line(echo);
  if (const DesignPlan* plan = taps.plan()) {
    line(field("window", quoted(WindowName(plan->window))));
    // A Kaiser window has its beta from a constant, an adjustable one from the plan. Other windows
    // leave the key out.
    if (plan->window == WindowKind::Kaiser) line(field("kaiser_beta", Double17(kKaiserBeta)));
    if (plan->window == WindowKind::AdjustableKaiser) {
      line(field("kaiser_beta", Double17(plan->beta)));
    }
  } else {
    // Given taps have no known window; this is the bare JSON null, not a string.
    line(field("window", "null"));
  }
  line(field("count", std::to_string(taps.count())));
  // Half the span of the taps. Dividing by 2.0 keeps the half sample of an even count: 8 taps give
  // 3.5, 9 give 4.
  line(field("delay_samples", Double17((taps.count() - 1) / 2.0)));
  // Null both when no figures were passed and when they carry no attained attenuation; the pointer
  // is tested before it is followed.
  line(field("attained_attenuation_db", figures && figures->attained.db
                                            ? Double17(*figures->attained.db)
                                            : std::string("null")));
  if (!line("  \"taps\": [")) return false;
  for (std::int32_t k = 0; k < taps.count(); ++k) {
    std::string text = "    " + Double17(taps.At(k));
    // JSON allows no comma after the last element.
    if (k + 1 < taps.count()) text += ',';
    if (!line(text)) return false;
  }
  line("  ]");
  return line("}");
}

bool WriteOctave(const DesignRequest& request, const Taps& taps, const DesignSummary* figures,
                 ReportSink& sink) {
  Writer line(sink);
  // The word passed is a placeholder, as this writer prints the taps as doubles and quantises
  // nothing.
  for (const std::string& text :
       Description(ExportFormat::Octave, request, taps, figures, WordFormat{})) {
    if (!line(text.empty() ? "%" : "% " + text)) return false;
  }
  // A column read as a row, as fir1 gives its taps.
  if (!line("h = [")) return false;
  for (std::int32_t k = 0; k < taps.count(); ++k) {
    if (!line("  " + Double17(taps.At(k)))) {
      return false;
    }
  }
  // The transpose turns the column into a row; ".'" is the form without conjugation, and the
  // semicolon keeps Octave from echoing the vector.
  return line("].';");
}

// The comment lines of an FPGA file, each after mark (and a space).
bool WriteComment(Writer& line, std::string_view mark, const std::vector<std::string>& text) {
  // Takes the caller's Writer by reference, so a refusal here also stops all the caller writes
  // afterwards.
  for (const std::string& part : text) {
    if (!line(part.empty() ? std::string(mark) : std::string(mark) + " " + part)) return false;
  }
  return true;
}

// The B-bit two's complement of integer in ceil(B/4) upper-case hex digits.
std::string TwosComplementHex(std::int32_t integer, std::int32_t bits) {
  // Shifting a 64-bit one keeps this defined for 32-bit words. For 18 bits the mask is 0x3FFFF.
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  // Widening to a signed 64-bit value first repeats the sign bit upward, and the mask then cuts
  // the pattern to the word: -2 in 18 bits becomes 0x3FFFE.
  const std::uint64_t pattern =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(integer)) & mask;
  // Rounds up, so that 18 bits take 5 digits and 16 take 4. All words of one file thus have equal
  // width, with leading zeros for small positive values.
  const int digits = (bits + 3) / 4;
  std::string text(static_cast<std::size_t>(digits), '0');
  // Fills from the right: the last digit takes the lowest four bits, and each step to the left the
  // next four.
  for (int i = digits - 1; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] =
        "0123456789ABCDEF"[(pattern >> (4 * (digits - 1 - i))) & 0xF];
  }
  return text;
}

// Xilinx's coefficient file: decimal integers after "coefdata=", one a line,
// separated by commas, the last ending the vector with ";".
bool WriteCoe(const DesignRequest& request, const Taps& taps, const DesignSummary* figures,
              ReportSink& sink, WordFormat word, const std::string& name) {
  Writer line(sink);
  // In this format a semicolon opens a comment line, but it also ends a statement, as in the radix
  // line below.
  if (!WriteComment(line, ";",
                    Description(ExportFormat::Coe, request, taps, figures, word, name))) {
    return false;
  }
  line("radix=10;");
  if (!line("coefdata=")) return false;
  // Taps go out in design order, h[0] first, without the reversal and padding of the CMSIS-DSP
  // arrays.
  for (std::int32_t k = 0; k < taps.count(); ++k) {
    const std::int32_t integer = Quantise(taps.At(k), word);
    if (!line(std::to_string(integer) + (k + 1 < taps.count() ? "," : ";"))) return false;
  }
  return true;
}

// Intel's memory initialisation file: one word a tap, its address in
// decimal and its value in two's complement hex.
bool WriteMif(const DesignRequest& request, const Taps& taps, const DesignSummary* figures,
              ReportSink& sink, WordFormat word, const std::string& name) {
  Writer line(sink);
  if (!WriteComment(line, "--",
                    Description(ExportFormat::Mif, request, taps, figures, word, name))) {
    return false;
  }
  // The width must be the one handed to TwosComplementHex below, and the depth the number of
  // addresses written, which run from 0 to DEPTH - 1.
  line("WIDTH=" + std::to_string(word.bits) + ";");
  line("DEPTH=" + std::to_string(taps.count()) + ";");
  line("ADDRESS_RADIX=UNS;");
  line("DATA_RADIX=HEX;");
  if (!line("CONTENT BEGIN")) return false;
  for (std::int32_t k = 0; k < taps.count(); ++k) {
    const std::int32_t integer = Quantise(taps.At(k), word);
    // The address is decimal and the data hexadecimal, as the two radix lines declare; changing
    // one side means changing the other.
    if (!line("    " + std::to_string(k) + " : " + TwosComplementHex(integer, word.bits) + ";")) {
      return false;
    }
  }
  return line("END;");
}

// A VHDL package: the tap count, the word length, the shift and a constant
// array of the integers.
bool WriteVhdl(const DesignRequest& request, const Taps& taps, const DesignSummary* figures,
               ReportSink& sink, WordFormat word, const std::string& name) {
  Writer line(sink);
  if (!WriteComment(line, "--", Description(ExportFormat::Vhdl, request, taps, figures, word))) {
    return false;
  }
  // Half the range of the word: 16 bits give 32768 and a subtype of -32768 to 32767. The 64-bit
  // type keeps 2^31 positive for 32-bit words.
  const auto top = std::int64_t{1} << (word.bits - 1);
  const std::string upper = Upper(name);
  line("package " + name + " is");
  // VHDL ignores case: every name differs from the others in letters.
  line("  constant " + upper + "_COUNT : positive := " + std::to_string(taps.count()) + ";");
  line("  constant " + upper + "_BITS  : positive := " + std::to_string(word.bits) + ";");
  line("  constant " + upper + "_SHIFT : natural := " + std::to_string(word.shift) + ";");
  line("  subtype " + name + "_word is integer range " + std::to_string(-top) + " to " +
       std::to_string(top - 1) + ";");
  // The upper bound refers to the count constant by name, so the array type and the constant
  // cannot drift apart.
  line("  type " + name + "_array is array (0 to " + upper + "_COUNT - 1) of " + name + "_word;");
  if (!line("  constant " + upper + "_COEFFICIENTS : " + name + "_array := (")) return false;
  for (std::int32_t k = 0; k < taps.count(); ++k) {
    const std::int32_t integer = Quantise(taps.At(k), word);
    // One element needs named association; the others are positional.
    std::string text = "    " + std::string(taps.count() == 1 ? "0 => " : "");
    // A single tap of 5 is written "0 => 5", because VHDL reads "(5)" as a number in parentheses
    // and not as an array.
    text += std::to_string(integer);
    if (k + 1 < taps.count()) text += ',';
    if (!line(text)) return false;
  }
  line("  );");
  return line("end package " + name + ";");
}

// Verilog's $readmemh: one two's complement hex word a line.
bool WriteMemh(const DesignRequest& request, const Taps& taps, const DesignSummary* figures,
               ReportSink& sink, WordFormat word, const std::string& name) {
  Writer line(sink);
  if (!WriteComment(line, "//",
                    Description(ExportFormat::Memh, request, taps, figures, word, name))) {
    return false;
  }
  // The file carries no addresses: a word's place gives its index, so the k-th data line is tap k.
  // $readmemh skips the comment lines above.
  for (std::int32_t k = 0; k < taps.count(); ++k) {
    if (!line(TwosComplementHex(Quantise(taps.At(k), word), word.bits))) return false;
  }
  return true;
}

// A figure of a design file: 17 digits, or null.
std::string FigureOrNull(const std::optional<double>& value) {
  // Infinity and NaN become null as well, since JSON has no numbers for them.
  return value && std::isfinite(*value) ? Double17(*value) : std::string("null");
}

// The design file (korvena/design_file.h): the request and the options on a
// line each, the design's fields, then the taps one a line.
bool WriteDesignFile(const DesignRequest& request, const Taps& taps, const DesignSummary* figures,
                     ReportSink& sink, const DesignOptions& options) {
  // Keeps apart what was asked for ("request" and "options") and what came of it ("design"). The
  // taps are written as doubles even when a word was chosen; the word itself stands among the
  // options.
  Writer line(sink);
  const auto quoted = [](std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
  };
  line("{");
  line("  \"format\": " + quoted(kDesignFileFormat) + ",");
  line("  \"version\": " + std::to_string(kDesignFileVersion) + ",");
  std::string echo = "  \"request\": {\"kind\": " + quoted(FilterName(request.Kind)) +
                     ", \"fs_hz\": " + std::to_string(request.Fs) +
                     ", \"f1_hz\": " + std::to_string(request.F1);
  if (IsBandKind(request.Kind)) echo += ", \"f2_hz\": " + std::to_string(request.F2);
  echo += ", \"df_hz\": " + std::to_string(request.Df) +
          ", \"attenuation_db\": " + std::to_string(request.Attenuation) + "},";
  line(echo);
  // An unset option is written out, as "auto" for the window and null for beta and word, so these
  // keys are present in every file.
  std::string chosen =
      "  \"options\": {\"length\": " + quoted(ParityName(options.parity)) +
      ", \"window\": " + quoted(options.window ? WindowName(*options.window) : "auto") +
      ", \"beta\": " + FigureOrNull(options.beta) + ", \"word\": ";
  if (options.integers) {
    chosen += "{\"bits\": " + std::to_string(options.integers->bits) +
              ", \"scaling\": " + quoted(ScalingName(options.integers->scaling)) + "}";
  } else {
    chosen += "null";
  }
  chosen += ", \"shortest\": " + std::string(options.shortest ? "true" : "false") + "},";
  line(chosen);
  line("  \"design\": {");
  const DesignPlan* plan = taps.plan();
  // The window actually used, where the options may say "auto"; null for given taps, which have no
  // plan.
  line("    \"window\": " + (plan ? quoted(WindowName(plan->window)) : std::string("null")) + ",");
  // Unlike the JSON export, this gives a beta for the adjustable window alone and null for the
  // fixed Kaiser window.
  line("    \"beta\": " +
       (plan && plan->window == WindowKind::AdjustableKaiser ? Double17(plan->beta)
                                                             : std::string("null")) +
       ",");
  line("    \"count\": " + std::to_string(taps.count()) + ",");
  // These three stay empty, and so become null, unless figures were passed and hold the value.
  std::optional<double> attained;
  std::optional<double> quantised;
  std::optional<double> ripple;
  if (figures != nullptr) {
    attained = figures->attained.db;
    // A quantised attenuation is written just when the options also name a word; without one the
    // file would give a figure for integers it does not describe.
    if (figures->quantised && options.integers) quantised = figures->quantised->attained.db;
    ripple = figures->passBandRippleDb;
  }
  line("    \"attained_attenuation_db\": " + FigureOrNull(attained) + ",");
  line("    \"quantised_attenuation_db\": " + FigureOrNull(quantised) + ",");
  line("    \"pass_band_ripple_db\": " + FigureOrNull(ripple) + ",");
  line("    \"delay_samples\": " + Double17((taps.count() - 1) / 2.0) + ",");
  if (!line("    \"taps\": [")) return false;
  for (std::int32_t k = 0; k < taps.count(); ++k) {
    std::string text = "      " + Double17(taps.At(k));
    if (k + 1 < taps.count()) text += ',';
    if (!line(text)) return false;
  }
  line("    ]");
  line("  }");
  return line("}");
}

// The integers of taps in word: the core's coefficients c_k.
std::vector<std::int32_t> Integers(const Taps& taps, WordFormat word) {
  // Holds every integer at once, unlike the other writers, which go tap by tap. Both callers
  // therefore test the count with RefuseCore before they come here.
  std::vector<std::int32_t> integers(static_cast<std::size_t>(taps.count()));
  for (std::int32_t k = 0; k < taps.count(); ++k) {
    integers[static_cast<std::size_t>(k)] = Quantise(taps.At(k), word);
  }
  return integers;
}

// Why the core of taps cannot be made: too long, or of no use.
std::string Refusal(const Taps& taps, WordFormat word, const ExportDetails& details) {
  // The count is tested first because it is cheap; planning a core needs all the taps computed and
  // quantised.
  if (const CoreRefusal refusal = RefuseCore(taps.count()); refusal != CoreRefusal::None) {
    return CoreRefusalMessage(refusal, taps.count());
  }
  // Built from the same calls as in WriteCore, so that the reason given here concerns the very
  // core that would be written.
  const FirCore core = PlanFirCore(Integers(taps, word), CoreWords(word, details));
  return CoreRefusalMessage(RefuseCore(core), taps.count(), &core);
}

// The FPGA core of taps or its bench, its comment the other exports' own.
bool WriteCore(ExportFormat format, const DesignRequest& request, const Taps& taps,
               const DesignSummary* figures, ReportSink& sink, WordFormat word,
               const ExportDetails& details) {
  // Repeats both tests of Refusal and returns false before the first line, so a refused core
  // leaves the sink untouched.
  if (RefuseCore(taps.count()) != CoreRefusal::None) return false;
  const FirCore core = PlanFirCore(Integers(taps, word), CoreWords(word, details));
  if (RefuseCore(core) != CoreRefusal::None) return false;
  const std::vector<std::string> comment = Description(format, request, taps, figures, word);
  const std::string name = NameOf(details);
  // The bench is made from the same planned core as the design unit. The pair fits together when
  // both are exported with the same taps, word and details.
  switch (format) {
    case ExportFormat::VhdlFir: return WriteFirCore(core, HdlLanguage::Vhdl, name, comment, sink);
    case ExportFormat::VerilogFir:
      return WriteFirCore(core, HdlLanguage::Verilog, name, comment, sink);
    case ExportFormat::VhdlFirBench:
      return WriteFirBench(core, HdlLanguage::Vhdl, name, comment, sink);
    case ExportFormat::VerilogFirBench:
      return WriteFirBench(core, HdlLanguage::Verilog, name, comment, sink);
    default: return false;
  }
}

// The export of taps in format, its integers (where it stores them) in word.
bool Write(ExportFormat format, const DesignRequest& request, const Taps& taps,
           const DesignSummary* figures, ReportSink& sink, WordFormat word,
           const DesignOptions& options, const ExportDetails& details) {
  // Stays at its default for formats without integers, so a word passed along with them has no
  // effect.
  WordFormat stored{};
  if (StoresIntegers(format)) {
    stored = word;
    // Brings the word into range before anything shifts by bits - 1 or builds a mask from it.
    stored.bits = std::clamp(stored.bits, kMinWordBits, kMaxWordBits);
    stored.shift = std::clamp(stored.shift, 0, kMaxWordShift);
    // CMSIS-DSP's types keep their width.
    if (const auto fixed = ExportFormatOf(format).fixed) stored.bits = WordOf(*fixed).bits;
  }
  const std::string name = NameOf(details);
  switch (format) {
    case ExportFormat::C:
    case ExportFormat::CFloat:
    case ExportFormat::Q15:
    case ExportFormat::Q31: return WriteC(format, request, taps, figures, sink, stored, name);
    case ExportFormat::Csv: return WriteCsv(taps, sink);
    case ExportFormat::Json: return WriteJson(request, taps, figures, sink);
    case ExportFormat::Octave: return WriteOctave(request, taps, figures, sink);
    case ExportFormat::Coe: return WriteCoe(request, taps, figures, sink, stored, name);
    case ExportFormat::Mif: return WriteMif(request, taps, figures, sink, stored, name);
    case ExportFormat::Vhdl: return WriteVhdl(request, taps, figures, sink, stored, name);
    case ExportFormat::Memh: return WriteMemh(request, taps, figures, sink, stored, name);
    case ExportFormat::VhdlFir:
    case ExportFormat::VerilogFir:
    case ExportFormat::VhdlFirBench:
    case ExportFormat::VerilogFirBench:
      return WriteCore(format, request, taps, figures, sink, stored, details);
    case ExportFormat::Korvena: return WriteDesignFile(request, taps, figures, sink, options);
    case ExportFormat::Html:
    case ExportFormat::Pdf: return false;  // the road's (korvena/lab_report.h)
  }
  return true;
}

// The word of a format that stores integers when none is chosen, for taps
// whose largest magnitude is largest (see DefaultWord).
WordFormat DefaultWordFor(ExportFormat format, double largest) {
  // The largest magnitude plays no part here, which lets DefaultWord pass 0 for these formats.
  if (const auto fixed = ExportFormatOf(format).fixed) return WordOf(*fixed);
  return ChooseWord(kDefaultWordBits, Scaling::Pow2, largest);
}

}  // namespace

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  // The comparison is exact and respects case. The test for an empty name keeps it from matching a
  // table entry that has none.
  for (const ExportFormatInfo& info : kExportFormats) {
    if (!name.empty() && name == info.name) return info.format;
  }
  return std::nullopt;
}

std::int64_t StoredCount(ExportFormat format, std::int32_t count) {
  // A negative count is treated as no taps. The 64-bit type leaves room for the rounding up below.
  const std::int64_t n = count < 0 ? 0 : count;
  if (format != ExportFormat::Q15) return n;
  // n % 2 adds one to an odd count, and the maximum then lifts short filters: 5 gives 6, 8 stays
  // 8, 1 gives 4, and 0 gives 4 as well.
  return std::max<std::int64_t>(4, n + n % 2);
}

// Tells the caller what to measure before exporting: the response of the quantised taps for
// integer formats, that of the printed ones for other formats that state figures, and nothing
// extra for the rest.
SummaryMeasures ExportMeasures(ExportFormat format, WordFormat word) {
  SummaryMeasures measures;
  if (StoresIntegers(format)) {
    measures.word = word;
  } else if (ExportFormatOf(format).statesFigures) {
    measures.printed = true;
  }
  return measures;
}

// Must agree with DefaultWordFor, which takes the type's own word for fixed formats and chooses by
// Scaling::Pow2 for the others.
Scaling DefaultScaling(ExportFormat format) {
  return ExportFormatOf(format).fixed ? Scaling::None : Scaling::Pow2;
}

WordFormat DefaultWord(ExportFormat format, const DesignRequest& request, const DesignPlan& plan) {
  // Returns before LargestTap, whose result a fixed type would not use.
  if (ExportFormatOf(format).fixed) return DefaultWordFor(format, 0);
  return DefaultWordFor(format, LargestTap(request, plan));
}

WordFormat DefaultWord(ExportFormat format, std::span<const double> taps) {
  double largest = 0;
  // Magnitudes count, so a tap of -0.9 outweighs one of 0.5. A NaN compares false and leaves the
  // maximum as it was; no taps give 0.
  for (const double tap : taps) largest = std::max(largest, std::fabs(tap));
  return DefaultWordFor(format, largest);
}

FixedWords CoreWords(WordFormat word, const ExportDetails& details) {
  // Without a chosen output width the output is as wide as the input. Refusal and WriteCore both
  // take their widths from here, so they plan the same core.
  return WithinLimits({word, details.inputBits, details.outputBits.value_or(details.inputBits)});
}

std::string ExportRefusal(ExportFormat format, const DesignRequest& request, const DesignPlan& plan,
                          WordFormat word, const ExportDetails& details) {
  // An empty text means no objection; formats other than the cores and their benches have none to
  // make.
  if (!IsFirCore(format)) return {};
  return Refusal(Taps(request, plan), word, details);
}

std::string ExportRefusal(ExportFormat format, std::span<const double> taps, WordFormat word,
                          const ExportDetails& details) {
  if (!IsFirCore(format)) return {};
  return Refusal(Taps(taps), word, details);
}

// An allowance for the length of a file, not an exact count: for 1000 taps a CSV writes 1001 lines
// and this gives 1040, while a core is allowed 2080.
std::int64_t ExportLines(ExportFormat format, std::int64_t count) {
  constexpr std::int64_t kHeadLines = 40;
  const std::int64_t n = std::max<std::int64_t>(count, 0);
  switch (format) {
    case ExportFormat::VhdlFir:
    case ExportFormat::VerilogFir: return 2 * n + 2 * kHeadLines;
    case ExportFormat::VhdlFirBench:
    case ExportFormat::VerilogFirBench:
      // Limited to the int32_t range before the cast, which would otherwise change a larger count.
      return BenchLines(static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX)));
    default: return n + kHeadLines;
  }
}

bool WriteExport(ExportFormat format, const DesignRequest& request, const DesignPlan& plan,
                 const DesignSummary* figures, ReportSink& sink, std::optional<WordFormat> word,
                 const DesignOptions& options, const ExportDetails& details) {
  // A chosen word wins. Without one, integer formats get the default for these taps, and the
  // others an empty word, which spares them the search for the largest tap.
  const WordFormat stored = word || !StoresIntegers(format) ? word.value_or(WordFormat{})
                                                            : DefaultWord(format, request, plan);
  return Write(format, request, Taps(request, plan), figures, sink, stored, options, details);
}

bool WriteExport(ExportFormat format, const DesignRequest& request, std::span<const double> taps,
                 const DesignSummary* figures, ReportSink& sink, std::optional<WordFormat> word,
                 const ExportDetails& details) {
  // Built without a plan, which is how the writers know to state that the coefficients were given
  // and to leave the window null.
  const Taps given(taps);
  const WordFormat stored =
      word || !StoresIntegers(format) ? word.value_or(WordFormat{}) : DefaultWord(format, taps);
  // Default options go along, as given taps were not designed here; a design file written this way
  // shows those defaults.
  return Write(format, request, given, figures, sink, stored, DesignOptions{}, details);
}

}  // namespace korvena
