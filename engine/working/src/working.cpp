/*
 * Turns a finished design into the lines of a worked solution. WorkOut gathers the numbers first:
 * WindowOf and CountOf set the formulas' values beside what the plan holds, and TapOf takes the
 * two worked coefficients from the generator. WorkingMarkedLines then passes one Writer through
 * the Write functions, whose call order is the order of the printed steps. Symbols carry
 * private-use marks all the way through, and only PlainWorkingLine or WorkingLineHtml turns them
 * into readable text, so a line that skips both still holds the marks.
 */
#include "korvena/working.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "korvena/number_format.h"

namespace korvena {
namespace {

// The factors and products of the worked coefficients, to nine decimals: the
// product of the two factors as printed is then within about 1e-9 of the
// coefficient, far inside the report's six decimals, whose line follows it.
constexpr int kWorkedDecimals = 9;
// Normalised frequencies and cut-offs: at least this many significant digits.
constexpr int kFrequencyDigits = 6;
// N's formula before rounding: three decimals.
constexpr int kUnroundedDecimals = 3;
// The window table's factors and Kaiser's constants as the formulas write them.
constexpr int kConstantDecimals = 4;
// A shape parameter: three decimals, as the report's window line.
constexpr int kBetaDecimals = 3;

// The table's row of window: the bound below it and its own.
std::pair<std::int32_t, std::int32_t> TableRow(WindowKind window) {
  // The enum's value serves as the index into kWindows, so the two must keep the same order. The
  // first row has no bound below it and reports 0. A window outside the table gets the same pair
  // as the first row, which does no harm because WriteWindow prints bounds only for a window
  // chosen from the table.
  const auto row = static_cast<std::size_t>(window);
  if (row == 0 || row >= kWindows.size()) return {0, kWindows.front().maxAttenuationDb};
  return {kWindows[row - 1].maxAttenuationDb, kWindows[row].maxAttenuationDb};
}

// Works out why the plan has its window, from the options and the plan's window together. The
// bounds, factor and shapes are filled whatever the reason, and WriteWindow picks the ones its
// sentence needs.
WorkedWindow WindowOf(const DesignRequest& request, const DesignOptions& options,
                      const DesignPlan& plan) {
  WorkedWindow worked;
  worked.window = plan.window;
  const auto [lower, upper] = TableRow(plan.window);
  worked.lowerDb = lower;
  worked.upperDb = upper;
  worked.beyondTable = request.Attenuation > kWindows.back().maxAttenuationDb;
  // The adjustable Kaiser window has no row and so no D; the factor then stays 0 and is not
  // printed.
  if (static_cast<std::size_t>(plan.window) < kWindows.size()) {
    worked.factor = kWindows[static_cast<std::size_t>(plan.window)].transitionFactor;
  }
  worked.formulaBeta = KaiserBeta(request.Attenuation);
  // The table's Kaiser window has one fixed shape, so its β comes from the constant and not from
  // the plan.
  worked.beta = plan.window == WindowKind::Kaiser ? kKaiserBeta : plan.beta;
  // The search is tested first because its result may be any window: an adjustable Kaiser window
  // found by it must read as searched, not as taken from the formula. When no branch matches, the
  // choice keeps its default, Table.
  if (options.shortest) {
    worked.choice = WindowChoice::Searched;
  } else if (plan.window == WindowKind::AdjustableKaiser) {
    worked.choice = options.beta ? WindowChoice::Given : WindowChoice::Formula;
  } else if (options.window) {
    worked.choice = WindowChoice::Named;
  }
  return worked;
}

// Repeats the length formula beside the plan's own count, so that the text can show the value
// before rounding, the N it gives and any step from there to the N used.
WorkedCount CountOf(const DesignRequest& request, const DesignOptions& options,
                    const DesignPlan& plan) {
  WorkedCount worked;
  worked.count = plan.count;
  // Widened before any arithmetic, so that the quotients below are floating-point and not integer
  // divisions.
  const long double fs = request.Fs;
  const long double df = request.Df;
  if (plan.window == WindowKind::AdjustableKaiser) {
    // As KaiserCount works it out, in extended precision: N - 1 is the
    // least whole number at or above the span.
    if (df > 0 && fs > 0) {
      const long double span =
          (request.Attenuation - 7.95L) * fs / (2.285L * 2 * std::numbers::pi_v<long double> * df);
      worked.unrounded = static_cast<double>(span);
      // KaiserCount raises to odd itself: the count before that.
      if (KaiserCount(request.Attenuation, request.Df, request.Fs)) {
        // With A = 60, Fs = 8000 and Df = 200 the span is about 145.016, its ceiling 146, and N =
        // 147. An attenuation below 7.95 makes the span negative; the clamp to 0 then gives N = 1
        // instead of zero or less. When KaiserCount returns nothing, formula stays 0 and the cast
        // is not reached.
        worked.formula = static_cast<std::int32_t>(std::max(0.0L, std::ceil(span)) + 1);
      }
    }
  } else if (static_cast<std::size_t>(plan.window) < kWindows.size() && df > 0) {
    const long double factor = kWindows[static_cast<std::size_t>(plan.window)].transitionFactor;
    // The unrounded value is for display only; the N beside it comes from CoefficientCount, with 0
    // standing for no count.
    worked.unrounded = static_cast<double>(factor * fs / df + 1);
    worked.formula = CoefficientCount(plan.window, request.Df, request.Fs).value_or(0);
  }
  // The search finds N without the formula. Returning here keeps a chance match between the two
  // from being reported as a raised or kept even count.
  if (options.shortest) return worked;
  // Both flags follow from comparing the counts, not from the options. With D = 3.3, Fs = 8000 and
  // Df = 250 the formula gives 106.6, truncated to 106: a plan of 107 is then raised, and a plan
  // of 106 is kept even. An odd formula count sets neither.
  worked.raised = worked.formula % 2 == 0 && plan.count == worked.formula + 1;
  worked.keptEven = worked.formula % 2 == 0 && plan.count == worked.formula;
  return worked;
}

// Takes both factors at the tap's distance from the centre, but the value from At(index), so the
// last figure is the generator's own coefficient and not a product formed again here.
WorkedTap TapOf(const CoefficientGenerator& coefficient, std::int32_t index, std::int32_t count) {
  WorkedTap tap;
  tap.index = index;
  tap.distance = CoefficientGenerator::Distance(index, count);
  tap.ideal = coefficient.IdealAt(tap.distance);
  tap.window = coefficient.WindowAt(tap.distance);
  tap.value = coefficient.At(index);
  return tap;
}

// Writes the working's lines, numbers with one separator.
class Writer {
 public:
  // Keeps a view and not a copy of the separator, so the caller's text must outlive the Writer.
  explicit Writer(std::string_view separator) : separator_(separator) {}

  std::string Fixed(double value, int decimals) const {
    return FormatFixed(value, decimals, separator_);
  }
  std::string Frequency(double value) const {
    return FormatSignificant(value, kFrequencyDigits, separator_);
  }
  std::string Worked(double value) const { return Fixed(value, kWorkedDecimals); }
  std::string Beta(double value) const { return Fixed(value, kBetaDecimals); }
  std::string Constant(double value) const {
    // As few decimals as the constant has, up to kConstantDecimals: 3,3 and 0,1102.
    for (int decimals = 0; decimals < kConstantDecimals; ++decimals) {
      // Looks for the first power of ten that makes the value whole: 3.3 becomes 33 at one decimal
      // and stops there, while 0.1102 is still 110.2 at three and falls through to the four
      // decimals below the loop.
      const double scaled = value * std::pow(10.0, decimals);
      if (scaled == std::round(scaled)) return Fixed(value, decimals);
    }
    return Fixed(value, kConstantDecimals);
  }

  // text, its decimal points (a formula's constants) in the separator.
  std::string Local(std::string_view text) const {
    // Replaces every full stop, so the text passed in must be a formula without a sentence's
    // closing stop. Working byte by byte is sound in UTF-8: no byte of a multi-byte character such
    // as β or a mark equals '.'.
    std::string local;
    for (const char c : text) {
      if (c == '.') {
        local += separator_;
      } else {
        local += c;
      }
    }
    return local;
  }

  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // Moves the lines out, so it is the last call on a Writer.
  std::vector<std::string> Take() { return std::move(lines_); }

 private:
  std::string_view separator_;
  std::vector<std::string> lines_;
};

// Symbols with a subscript, and an exponent, marked for typesetting.
std::string Sub(std::string_view base, std::string_view subscript) {
  // The mark sits between base and subscript, so that dropping the marks alone leaves "fc1".
  std::string marked(base);
  marked += kMarkSubscript;
  marked += subscript;
  marked += kMarkEnd;
  return marked;
}
std::string Exponent(std::string_view power) {
  return std::string(kMarkExponent) + std::string(power) + std::string(kMarkEnd);
}
// These are built when the program loads. The marks they use are compile-time constants, so the
// order in which source files are initialised does not matter.
const std::string kFc = Sub("f", "c");
const std::string kFc1 = Sub("f", "c1");
const std::string kFc2 = Sub("f", "c2");
const std::string kHd = Sub("h", "d");
const std::string kI0 = Sub("I", "0");

std::string Hz(std::int32_t value) { return std::to_string(value) + " Hz"; }

void WriteRequest(const Working& working, Writer& out) {
  const DesignRequest& request = working.request;
  const bool band = IsBandKind(request.Kind);
  out.Add("1. Zahtjev");
  std::string line = "  " + std::string(FilterLabel(request.Kind)) + ": f1 = " + Hz(request.F1);
  if (band) line += ", f2 = " + Hz(request.F2);
  line += ", df = " + Hz(request.Df) + ", fs = " + Hz(request.Fs) +
          ", A = " + std::to_string(request.Attenuation) + " dB";
  out.Add(line);
  // As a double it makes the divisions below fractional: 1000 Hz at 8000 Hz gives 0.125000, where
  // integers would give 0.
  const double fs = request.Fs;
  std::string normalised = "  Normalizovano na fs: f1/fs = " + out.Frequency(request.F1 / fs);
  if (band) normalised += ", f2/fs = " + out.Frequency(request.F2 / fs);
  normalised += ", df/fs = " + out.Frequency(request.Df / fs);
  out.Add(normalised);
}

// Writes the branch of Kaiser's formula that applies to A, with A put in; WriteWindow appends the
// resulting β from the gathered values. The branches must therefore split where KaiserBeta does,
// or the printed formula would not lead to the printed number.
std::string KaiserFormula(const DesignRequest& request, Writer& out) {
  const std::string a = std::to_string(request.Attenuation);
  // At 60 dB this branch gives 0.1102 · 51.3 ≈ 5.653. Exactly 50 dB belongs to the next one, which
  // at 40 dB gives about 1.897 + 1.498 = 3.395.
  if (request.Attenuation > 50) {
    return out.Local("β = 0.1102·(A − 8.7) = 0.1102·(" + a + " − 8.7)");
  }
  if (request.Attenuation >= 21) {
    return out.Local("β = 0.5842·(A − 21)" + Exponent("0.4") + " + 0.07886·(A − 21) = 0.5842·(" +
                     a + " − 21)" + Exponent("0.4") + " + 0.07886·(" + a + " − 21)");
  }
  return "β = 0 (A < 21 dB)";
}

// Words the reason for the window first, one sentence per choice, then adds the factor D that step
// 3 puts into its formula.
void WriteWindow(const Working& working, Writer& out) {
  const WorkedWindow& window = working.window;
  const DesignRequest& request = working.request;
  const std::string label(WindowLabel(window.window));
  const std::string a = "A = " + std::to_string(request.Attenuation) + " dB";
  out.Add("2. Prozor");
  switch (window.choice) {
    case WindowChoice::Table:
      // Tested before the rows: above the table's last bound, the sentence "A ≤ upper bound" would
      // be untrue.
      if (window.beyondTable) {
        out.Add("  " + a + " je iznad granice tablice (" +
                std::to_string(kWindows.back().maxAttenuationDb) +
                " dB): tablica ostaje pri funkciji " + label + ", koja ga ne postiže.");
      } else if (window.window == WindowKind::Rectangular) {
        out.Add("  " + a + " ≤ " + std::to_string(window.upperDb) + " dB: prozorska funkcija " +
                label + ".");
      } else {
        out.Add("  " + std::to_string(window.lowerDb) + " dB < " + a + " ≤ " +
                std::to_string(window.upperDb) + " dB: prozorska funkcija " + label + ".");
      }
      break;
    case WindowChoice::Named: out.Add("  Zadana prozorska funkcija " + label + "."); break;
    case WindowChoice::Formula:
      out.Add("  Kaiserov prozor s oblikom iz Kaiserove formule za " + a + ":");
      out.Add("  " + KaiserFormula(request, out) + " = " + out.Beta(window.beta));
      break;
    case WindowChoice::Given:
      out.Add("  Kaiserov prozor sa zadanim oblikom β = " + out.Beta(window.beta) +
              " (formula za " + a + " daje " + out.Beta(window.formulaBeta) + ").");
      break;
    case WindowChoice::Searched:
      out.Add("  Najkraći dizajn koji postiže " + a + ": prozorska funkcija " + label +
              (window.window == WindowKind::AdjustableKaiser
                   ? ", oblik β = " + out.Beta(window.beta) + " podešen pretragom (formula daje " +
                         out.Beta(window.formulaBeta) + ")"
                   : std::string()) +
              ".");
      break;
  }
  // The adjustable window has no factor D, as its length comes from Kaiser's own formula, and its
  // shape has already been given above.
  if (window.window == WindowKind::AdjustableKaiser) return;
  std::string factor = "  Faktor prijelaza D = " + out.Constant(window.factor);
  if (window.window == WindowKind::Kaiser) factor += ", oblik β = " + out.Constant(window.beta);
  out.Add(factor + ".");
}

// A window as the search's trail names it: the table's Kaiser window and
// the adjustable one apart.
std::string TrialWindow(const MeetTrial& trial, Writer& out) {
  // A shape is shown only when the trial found a count; for a failed trial the text says just that
  // β was tuned.
  if (trial.window == WindowKind::AdjustableKaiser) {
    return trial.count ? "Kaizer, β podešen (" + out.Beta(trial.beta) + ")" : "Kaizer, β podešen";
  }
  std::string label(WindowLabel(trial.window));
  if (trial.window == WindowKind::Kaiser)
    label += " iz tablice (β = " + out.Fixed(kKaiserBeta, 2) + ")";
  return label;
}

// The windows the search tried, each with the fewest coefficients that
// attain A or the bound it failed within, and why the last found wins.
void WriteSearch(const Working& working, const WorkedSearch& search, Writer& out) {
  // Prints one line per trial in the trail's order while keeping the shortest N so far, so that
  // each line can say how its window compares with the leader at that moment.
  out.Add("  Pretraga, prozor po prozor: najmanji neparan N s kojim prozor postiže A = " +
          std::to_string(working.request.Attenuation) + " dB.");
  std::optional<std::int32_t> best;
  for (const MeetTrial& trial : search.trail) {
    std::string line = "    " + TrialWindow(trial, out) + ": ";
    if (trial.count) {
      line += "N = " + std::to_string(*trial.count);
      // The first window to succeed has nothing to be compared with. A later one reads as shorter
      // or, failing that, as equal, so the trail must hold no later success that is longer than
      // the leader. Counts of 107 and then 99 print the second as shorter than 107.
      if (best) {
        line += *trial.count < *best ? ", kraći od " + std::to_string(*best)
                                     : ", jednak, a prozor je ranije u tablici";
      }
      best = trial.count;
    } else {
      line += "ne postiže A s N ≤ " + std::to_string(trial.limit);
      if (best) {
        // The limit shows what the window needed to win. With a leader of 107, a limit of 105
        // means it had to be strictly shorter, while a limit of 107 means that a tie would have
        // been enough, because it stands earlier in the table.
        line += trial.limit < *best
                    ? " (da pobijedi, morao bi biti kraći od " + std::to_string(*best) + ")"
                    : " (na jednakom N pobijedio bi: ranije je u tablici)";
      }
    }
    out.Add(line + ".");
  }
}

// What the chosen window attains with two coefficients fewer.
void WriteShorter(const Working& working, const DesignSummary& shorter, Writer& out) {
  // When the shorter design was also measured in integers, those figures are the ones shown, and
  // the line names their word length.
  const Attained& attained = shorter.quantised ? shorter.quantised->attained : shorter.attained;
  if (!attained.db) return;
  const std::int32_t a = working.request.Attenuation;
  // Enough decimals that a figure just short of A does not print as A.
  int decimals = 2;
  // Tells whether a figure below A would print as A. With A = 60 and 59.996 dB, two decimals round
  // to 60.00, so the loop moves on to three and prints 59.996. kWorkedDecimals bounds the loop for
  // a figure closer still.
  const auto roundsToA = [&](int places) {
    const double scale = std::pow(10.0, places);
    return *attained.db < a && std::round(*attained.db * scale) / scale >= a;
  };
  while (decimals < kWorkedDecimals && roundsToA(decimals)) ++decimals;
  std::string line = "  Isti prozor s N − 2 = " + std::to_string(working.plan.count - 2);
  if (working.plan.window == WindowKind::AdjustableKaiser) {
    line += " i β = " + out.Beta(working.plan.beta);
  }
  if (shorter.quantised)
    line += ", u cijelim brojevima od " + std::to_string(shorter.quantised->word.bits) + " bita,";
  line += " postiže " + out.Fixed(*attained.db, decimals) + " dB";
  if (*attained.db < a) line += " < " + std::to_string(a) + " dB";
  out.Add(line + ".");
}

// Explains N in one of two ways: by the search's trail, or by the length formula with its rounding
// and any step to an odd count.
void WriteCount(const Working& working, Writer& out) {
  const WorkedCount& count = working.count;
  const DesignRequest& request = working.request;
  const std::string fs = std::to_string(request.Fs);
  const std::string df = std::to_string(request.Df);
  out.Add("3. Broj koeficijenata");
  // No length formula led to a searched N, so this branch leaves before the formulas are written.
  if (working.window.choice == WindowChoice::Searched) {
    std::string line = "  N = " + std::to_string(count.count);
    if (working.search) {
      WriteSearch(working, *working.search, out);
      // Searched from the back, because the last success in the trail is the winner; this matches
      // how WriteSearch moves its leader.
      const auto winner =
          std::find_if(working.search->trail.rbegin(), working.search->trail.rend(),
                       [](const MeetTrial& trial) { return trial.count.has_value(); });
      if (winner != working.search->trail.rend()) line += ", " + TrialWindow(*winner, out);
      line += ": nijedan prozor ne postiže A s manje koeficijenata.";
    } else {
      line += ": najmanji neparan N čiji dizajn postiže A.";
    }
    out.Add(line);
    if (working.search && working.search->shorter) {
      WriteShorter(working, *working.search->shorter, out);
    }
    return;
  }
  if (working.plan.window == WindowKind::AdjustableKaiser) {
    // Only the formula text goes through Local; the result is already written with the separator
    // by Fixed.
    out.Add(out.Local("  N − 1 ≥ (A − 7.95)·fs/(2.285·2π·df) = (" +
                      std::to_string(request.Attenuation) + " − 7.95)·" + fs + "/(2.285·2π·" + df +
                      ") = ") +
            out.Fixed(count.unrounded, kUnroundedDecimals));
    out.Add("  N = ⌈" + out.Fixed(count.unrounded, kUnroundedDecimals) +
            "⌉ + 1 = " + std::to_string(count.formula));
  } else {
    out.Add("  N = Trunc(D·fs/df + 1) = Trunc(" + out.Constant(working.window.factor) + "·" + fs +
            "/" + df + " + 1) = Trunc(" + out.Fixed(count.unrounded, kUnroundedDecimals) +
            ") = " + std::to_string(count.formula));
  }
  if (count.raised) {
    out.Add("  N je paran: povećan na sljedeći neparan, N = " + std::to_string(count.count) + ".");
  } else if (count.keptEven) {
    out.Add("  N je paran i zadržan: srednja vrijednost stoji na oba srednja mjesta.");
  }
}

void WriteCutoffs(const Working& working, Writer& out) {
  const DesignRequest& request = working.request;
  const DesignPlan& plan = working.plan;
  // An even df halves to a whole number and an odd one to a half, so 250 prints as 125 and 251 as
  // 125,5 with a comma.
  const std::string half = out.Fixed(request.Df / 2.0, request.Df % 2 == 0 ? 0 : 1);
  const std::string fs = std::to_string(request.Fs);
  out.Add("4. Granične frekvencije (sredine prijelaza, u ciklusima po uzorku)");
  // The cut-offs lie half a transition outside the two edges for band kinds, and half a transition
  // above f1 for the others. The text shows this arithmetic while the result comes from the plan,
  // so the two must agree: f1 = 1000, df = 250 and fs = 8000 give 1125/8000 = 0.140625.
  if (IsBandKind(request.Kind)) {
    out.Add("  " + kFc1 + " = (f1 − df/2)/fs = (" + std::to_string(request.F1) + " − " + half +
            ")/" + fs + " = " + out.Frequency(plan.fc1));
    out.Add("  " + kFc2 + " = (f2 + df/2)/fs = (" + std::to_string(request.F2) + " + " + half +
            ")/" + fs + " = " + out.Frequency(plan.fc2));
  } else {
    out.Add("  " + kFc1 + " = (f1 + df/2)/fs = (" + std::to_string(request.F1) + " + " + half +
            ")/" + fs + " = " + out.Frequency(plan.fc1));
  }
}

// The ideal response's formula for the kind, its centre value with it.
std::pair<std::string, std::string> IdealFormula(FilterKind kind) {
  // The centre needs its own expression because L is 0/0 at d = 0, where its limit is 2·fc.
  // High-pass and band-stop are a unit impulse minus the complementary response: the 1 appears
  // only at the centre, and elsewhere just the sign turns.
  switch (kind) {
    case FilterKind::LowPass: return {"L(d, " + kFc1 + ")", "2·" + kFc1};
    case FilterKind::HighPass: return {"−L(d, " + kFc1 + ")", "1 − 2·" + kFc1};
    case FilterKind::BandPass:
      return {"L(d, " + kFc2 + ") − L(d, " + kFc1 + ")", "2·(" + kFc2 + " − " + kFc1 + ")"};
    case FilterKind::BandStop:
      return {"L(d, " + kFc1 + ") − L(d, " + kFc2 + ")", "1 − 2·(" + kFc2 + " − " + kFc1 + ")"};
  }
  return {"1", "1"};
}

// The divisor differs by window: N for Hanning and Hamming, N − 1 for Blackman and Kaiser. With N
// = 107 the outermost distance is 53, where the Hanning value is about 0.0002 and not 0. There the
// Kaiser root is 0, which leaves 1/I0(β).
std::string WindowFormula(const Working& working, Writer& out) {
  const std::int32_t n = working.plan.count;
  const std::string span = std::to_string(n - 1);
  switch (working.plan.window) {
    case WindowKind::Rectangular: return "w(d) = 1";
    case WindowKind::Hanning:
      return out.Local("w(d) = 0.5 + 0.5·cos(2π·d/N) = 0.5 + 0.5·cos(2π·d/" + std::to_string(n) +
                       ")");
    case WindowKind::Hamming:
      return out.Local("w(d) = 0.54 + 0.46·cos(2π·d/N) = 0.54 + 0.46·cos(2π·d/" +
                       std::to_string(n) + ")");
    case WindowKind::Blackman:
      return out.Local("w(d) = 0.42 + 0.5·cos(2π·d/(N − 1)) + 0.08·cos(4π·d/(N − 1)), N − 1 = " +
                       span);
    case WindowKind::Kaiser:
    case WindowKind::AdjustableKaiser:
      return "w(d) = " + kI0 + "(β·√(1 − (2d/(N − 1))²))/" + kI0 +
             "(β), β = " + out.Beta(working.window.beta) + ", N − 1 = " + span;
  }
  return "w(d) = 1";
}

void WriteFormulas(const Working& working, Writer& out) {
  const std::int32_t n = working.plan.count;
  // Rounds down for an even N. With N = 106 the middle is 52, and both k = 52 and k = 53 come out
  // at d = 0, the two middle places that share the centre value. With N = 107, k = 0 gives d = 53
  // and k = 53 gives 0.
  const std::int32_t middle = (n - 1) / 2;
  const auto [ideal, centre] = IdealFormula(working.request.Kind);
  out.Add("5. Idealni impulsni odziv i prozor");
  out.Add("  L(d, " + kFc + ") = 2·" + kFc + "·sin(2π·d·" + kFc + ")/(2π·d·" + kFc + ") za d > 0");
  out.Add("  " + kHd + "(d) = " + ideal + " za d > 0, " + kHd + "(0) = " + centre + " = " +
          out.Frequency(working.centre.ideal));
  out.Add("  " + WindowFormula(working, out));
  out.Add("  h[k] = " + kHd + "(d)·w(d), d = " + std::to_string(middle) + " − min(k, " +
          std::to_string(n - 1) + " − k), k = 0 … " + std::to_string(n - 1));
}

// Gives the factors and the product to nine decimals, then the product as FormatCoefficient writes
// it, so a reader can follow the rounding.
void WriteTap(const WorkedTap& tap, Writer& out, std::string_view separator) {
  out.Add("  h[" + std::to_string(tap.index) + "]: d = " + std::to_string(tap.distance) + ", " +
          kHd + " = " + out.Worked(tap.ideal) + ", w = " + out.Worked(tap.window) + ", " + kHd +
          "·w = " + out.Worked(tap.value) + " → " + FormatCoefficient(tap.value, separator));
}

void WriteCheck(const Working& working, Writer& out, std::string_view separator) {
  out.Add("7. Provjera");
  if (!working.check) {
    out.Add("  Odziv nije izmjeren.");
    return;
  }
  const DesignSummary& check = *working.check;
  for (const std::string& line : SummaryLines(check, separator)) out.Add("  " + line);
  // The success sentence needs all three: no shortfall in the design, none in its integers, and a
  // measurement with nothing left unmeasured. Otherwise only the figures and the warnings are
  // printed.
  if (!check.FallsShort() && !check.QuantisedFallsShort() &&
      check.attained.unmeasured == Unmeasured::None) {
    out.Add("  Dizajn postiže traženo slabljenje.");
  }
  for (const std::string_view warning : SummaryWarnings(check)) {
    out.Add("  " + std::string(warning));
  }
}

}  // namespace

std::string FormatSignificant(double value, int digits, std::string_view decimalSeparator) {
  // Zero has no logarithm, and an infinity or NaN no digits to count, so these skip the
  // calculation below.
  if (!std::isfinite(value) || value == 0) return FormatFixed(value, 1, decimalSeparator);
  // The exponent is the place of the first significant digit. For six digits, 0.140625 has
  // exponent −1 and gets six decimals; 1234.5 has exponent 3 and gets two. 1234567 would get −1,
  // which is lifted to one decimal.
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  const int decimals = digits - 1 - exponent;
  if (decimals <= kMaxDecimals) {
    return FormatFixed(value, decimals < 1 ? 1 : decimals, decimalSeparator);
  }
  // Too small for fixed decimals: d,ddddde-XX.
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  std::string written(text);
  // Only the mantissa can hold a point, so one replacement is enough; with digits = 1 there is
  // none to replace.
  const std::size_t point = written.find('.');
  if (point != std::string::npos) written.replace(point, 1, decimalSeparator);
  return written;
}

Working WorkOut(const DesignRequest& request, const DesignOptions& options, const DesignPlan& plan,
                std::optional<DesignSummary> check, std::optional<WorkedSearch> search) {
  Working working;
  working.request = request;
  working.plan = plan;
  working.window = WindowOf(request, options, plan);
  working.count = CountOf(request, options, plan);
  const CoefficientGenerator coefficient(request.Kind, plan);
  // A count below 1 is treated as 1, so that Distance receives a usable length. For N = 1 both
  // taps have index 0, and WorkingMarkedLines prints just one of them.
  const std::int32_t n = plan.count < 1 ? 1 : plan.count;
  working.first = TapOf(coefficient, 0, n);
  working.centre = TapOf(coefficient, (n - 1) / 2, n);
  working.check = check;
  working.search = std::move(search);
  return working;
}

std::vector<std::string> WorkingMarkedLines(const Working& working,
                                            std::string_view decimalSeparator) {
  Writer out(decimalSeparator);
  // These two lines are the title that kWorkingTitleLines counts; change them together.
  out.Add("Postupak");
  out.Add("========");
  WriteRequest(working, out);
  WriteWindow(working, out);
  WriteCount(working, out);
  WriteCutoffs(working, out);
  WriteFormulas(working, out);
  out.Add("6. Koeficijenti h[0] i središnji");
  WriteTap(working.first, out, decimalSeparator);
  if (working.centre.index != working.first.index) WriteTap(working.centre, out, decimalSeparator);
  WriteCheck(working, out, decimalSeparator);
  return out.Take();
}

std::vector<std::string> WorkingLines(const Working& working, std::string_view decimalSeparator) {
  std::vector<std::string> lines = WorkingMarkedLines(working, decimalSeparator);
  for (std::string& line : lines) line = PlainWorkingLine(line);
  return lines;
}

std::string PlainWorkingLine(std::string_view marked) {
  std::string plain;
  plain.reserve(marked.size());
  while (!marked.empty()) {
    // The size of kMarkEnd fits the subscript mark too, since each of the three marks takes three
    // bytes in UTF-8. Dropping these marks turns a marked f, c1 into "fc1".
    if (marked.starts_with(kMarkSubscript) || marked.starts_with(kMarkEnd)) {
      marked.remove_prefix(kMarkEnd.size());
    } else if (marked.starts_with(kMarkExponent)) {
      plain += '^';
      marked.remove_prefix(kMarkExponent.size());
    } else {
      // Copying single bytes cannot split a mark or find one by mistake: a mark begins with a
      // UTF-8 lead byte, which never occurs inside another character.
      plain += marked.front();
      marked.remove_prefix(1);
    }
  }
  return plain;
}

std::string WorkingLineHtml(std::string_view marked) {
  std::string html;
  html.reserve(marked.size() + marked.size() / 4);
  // Remembers one closing tag, so marks must not be nested: an inner mark would overwrite the
  // outer one's tag.
  std::string_view closing;  // of the mark open
  while (!marked.empty()) {
    if (marked.starts_with(kMarkSubscript) || marked.starts_with(kMarkExponent)) {
      const bool subscript = marked.starts_with(kMarkSubscript);
      html += subscript ? "<sub>" : "<sup>";
      closing = subscript ? "</sub>" : "</sup>";
      marked.remove_prefix(kMarkEnd.size());
      continue;
    }
    if (marked.starts_with(kMarkEnd)) {
      html += closing;
      closing = {};
      marked.remove_prefix(kMarkEnd.size());
      continue;
    }
    // Escaping works on the text between marks only, so the tags added above stay markup while a
    // "<" from a formula, as in "A < 21 dB", becomes an entity.
    switch (marked.front()) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      default: html += marked.front();
    }
    marked.remove_prefix(1);
  }
  // Closes a mark that the line left open; it adds nothing when the last one was closed.
  html += closing;
  return html;
}

}  // namespace korvena
