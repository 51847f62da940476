// The design of one filter: the request, the window table, the plan (window,
// number of coefficients N, normalised cut-offs) and the coefficient values.
//
// Frequencies are whole hertz and attenuations whole decibels, both signed
// 32-bit; normalised frequencies are doubles in cycles per sample. Every
// function is total: any value of its arguments gives a defined result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "korvena/fixed_point.h"

namespace korvena {

// Any byte is accepted; values past BandStop design an all-pass of ones.
enum class FilterKind : std::uint8_t { LowPass = 0, HighPass = 1, BandPass = 2, BandStop = 3 };

// Any byte is accepted; values past AdjustableKaiser use a window of ones.
enum class WindowKind : std::uint8_t {
  Rectangular = 0,
  Hanning = 1,
  Hamming = 2,
  Blackman = 3,
  Kaiser = 4,            // the table's, shape kKaiserBeta
  AdjustableKaiser = 5,  // shape and N from the attenuation (KaiserBeta, KaiserCount)
};

struct DesignRequest {
  FilterKind Kind = FilterKind::LowPass;
  std::int32_t Fs = 0;           // sampling frequency, Hz
  std::int32_t F1 = 0;           // first edge frequency, Hz
  std::int32_t F2 = 0;           // second edge frequency, Hz; band kinds only
  std::int32_t Df = 0;           // transition width, Hz
  std::int32_t Attenuation = 0;  // required stop-band attenuation, dB
  friend bool operator==(const DesignRequest&, const DesignRequest&) = default;
};

struct FilterKindInfo {
  std::string_view label;  // as the report names it
  std::string_view name;   // on the command line and in exported files
};

// The filter kinds, indexed by FilterKind.
inline constexpr std::array<FilterKindInfo, 4> kFilterKinds{{
    {"NF filter", "lp"},
    {"VF filter", "hp"},
    {"Filter propusnik opsega", "bp"},
    {"Filter nepropusnik opsega", "bs"},
}};
static_assert(kFilterKinds.size() == static_cast<std::size_t>(FilterKind::BandStop) + 1);

struct WindowInfo {
  std::string_view label;         // as the report names it
  std::string_view name;          // on the command line and in exported files
  std::int32_t maxAttenuationDb;  // chosen above the previous window's bound, up to this one
  double transitionFactor;        // D = N * Df / Fs, the normalised transition width
};

// The window-method table, indexed by WindowKind. Above the last bound the
// rectangular window is kept, as for the lowest attenuations.
inline constexpr std::array<WindowInfo, 5> kWindows{{
    {"Pravougaona", "rectangular", 21, 0.9},
    {"Hanningova", "hanning", 44, 3.1},
    {"Hammingova", "hamming", 53, 3.3},
    {"Blackman", "blackman", 74, 5.5},
    {"Kaizer", "kaiser", 90, 5.71},
}};
static_assert(kWindows.size() == static_cast<std::size_t>(WindowKind::Kaiser) + 1);

// Shape parameter of the table's Kaiser window.
inline constexpr double kKaiserBeta = 8.96;

// Bounds of the adjustable Kaiser window's shape parameter.
inline constexpr double kMaxKaiserBeta = 50;
// Attenuations the adjustable Kaiser window's formulas are meant for, dB.
inline constexpr std::int32_t kMaxKaiserAttenuationDb = 200;

// True for the kinds with two edges, band-pass and band-stop: F2 counts.
constexpr bool IsBandKind(FilterKind kind) {
  return kind == FilterKind::BandPass || kind == FilterKind::BandStop;
}

// The label the report gives a filter kind, and its name ("NF filter",
// "lp"); empty for an unknown kind.
std::string_view FilterLabel(FilterKind kind);
std::string_view FilterName(FilterKind kind);

// The filter kind a name gives ("lp", "hp", "bp", "bs"); empty for any other.
std::optional<FilterKind> FilterKindNamed(std::string_view name);

// The label the report gives a window, and its name ("Hammingova",
// "hamming"); empty for an unknown window. Both Kaiser windows are "Kaizer"
// and "kaiser".
std::string_view WindowLabel(WindowKind window);
std::string_view WindowName(WindowKind window);

// The window a command-line name gives: the table's by their names but the
// Kaiser, and "kaiser" for the adjustable one, whose shape the request sets.
// Empty for any other name.
std::optional<WindowKind> WindowNamed(std::string_view name);

// The window for a required stop-band attenuation in dB.
WindowKind ChooseWindow(std::int32_t attenuationDb);

// N = Trunc(D / r + 1) with r = Df / Fs, both divisions in extended precision.
// Empty when N does not fit a positive 32-bit count: Fs or Df zero, a
// negative ratio, or a quotient of 2^31 or more.
std::optional<std::int32_t> CoefficientCount(WindowKind window, std::int32_t dfHz,
                                             std::int32_t fsHz);

// Kaiser's shape parameter for a stop-band attenuation of A dB
// [Kaiser:1980]: 0.1102 (A - 8.7) above 50 dB, 0.5842 (A - 21)^0.4 +
// 0.07886 (A - 21) from 21 to 50 dB, 0 below 21; rounded to the thousandth,
// the precision the report states it with. NaN gives 0.
double KaiserBeta(double attenuationDb);

// Kaiser's estimate of N for A dB and a transition of Df at Fs
// [Kaiser:1974]: the smallest N with N - 1 >= (A - 7.95) / (2.285 * 2 pi *
// Df / Fs), raised to odd. Empty when Fs or Df is not positive or N does not
// fit a positive 32-bit count.
std::optional<std::int32_t> KaiserCount(std::int32_t attenuationDb, std::int32_t dfHz,
                                        std::int32_t fsHz);

// What the report and every other output of a design are made from.
struct DesignPlan {
  WindowKind window = WindowKind::Rectangular;
  std::int32_t count = 1;  // N, the number of coefficients, at least 1
  double fc1 = 0;          // first cut-off, cycles per sample
  double fc2 = 0;          // second cut-off, cycles per sample; band kinds only
  double beta = 0;         // shape of the adjustable Kaiser window; 0 for every other
};

// Longest filter the response analysis measures: its response is worked out
// on a grid of 8 points a side lobe, an FFT of 2^24 points (128 MiB).
inline constexpr std::int32_t kMaxAnalysedCount = 2097152;

// What a plan does with an even N from the formula. The window method's
// formulas are those of a filter symmetric about one centre coefficient,
// which takes an odd length; an even one writes the centre value at both
// middle positions, and the coefficients are then samples of no sound filter.
enum class EvenCount : std::uint8_t {
  RaiseToOdd,  // N + 1
  Keep,        // N as the formula gives it, for listings made that way
};

// Window, N and cut-offs of a request, without computing any coefficient: the
// window for its attenuation, N from the formula (see CoefficientCount) made
// odd unless asked otherwise. Empty when N does not fit.
std::optional<DesignPlan> PlanDesign(const DesignRequest& request,
                                     EvenCount even = EvenCount::RaiseToOdd);

// The plan of a request with a window and N chosen by the caller, the
// cut-offs as PlanDesign works them out; beta is the shape of an adjustable
// Kaiser window, clamped to 0..kMaxKaiserBeta (NaN to 0), and ignored for
// every other window. Empty when Fs is zero.
std::optional<DesignPlan> PlanWith(const DesignRequest& request, WindowKind window,
                                   std::int32_t count, double beta = 0);

// The plan of a request with the adjustable Kaiser window: beta as given, or
// KaiserBeta of the request's attenuation, and N from KaiserCount. Empty when
// N does not fit.
std::optional<DesignPlan> PlanKaiser(const DesignRequest& request,
                                     std::optional<double> beta = std::nullopt);

// Zeroth-order modified Bessel function of the first kind, by its power
// series, stopping after the first term not above 1e-7: the table's Kaiser
// window (its argument is at most kKaiserBeta).
double BesselI0(double x);

// The same series, summed until a term no longer changes the sum: about
// 1e-15 relative for any argument up to kMaxKaiserBeta and beyond, as the
// adjustable Kaiser window needs it.
double BesselI0Exact(double x);

// The coefficients of one design, its constants worked out once. fc1 and
// fc2 are cut-offs in cycles per sample; fc2 is used by the band kinds only.
// Cheap to copy.
class CoefficientGenerator {
 public:
  CoefficientGenerator(FilterKind kind, WindowKind window, std::int32_t n, double fc1, double fc2,
                       double beta = 0);
  CoefficientGenerator(FilterKind kind, const DesignPlan& plan)
      : CoefficientGenerator(kind, plan.window, plan.count, plan.fc1, plan.fc2, plan.beta) {}

  // The coefficient at distance d (0 <= d <= (N-1)/2) from the centre of
  // the N-tap filter: the ideal impulse response times the window, both at
  // d. Any other d gives a value too.
  double operator()(std::int32_t d) const { return Ideal(d) * Window(d); }

  // Coefficient k (0 <= k < N) in the order the report lists them.
  double At(std::int32_t k) const { return (*this)(Distance(k, n_)); }

  // The two factors of the coefficient at distance d: the ideal impulse
  // response and the window. Their product is operator()(d), bit for bit.
  double IdealAt(std::int32_t d) const { return Ideal(d); }
  double WindowAt(std::int32_t d) const { return Window(d); }

  // The distance of coefficient k (0 <= k < N) from the centre: (N-1)/2 less
  // the distance to the nearer end.
  static std::int32_t Distance(std::int32_t k, std::int32_t n) {
    const std::int32_t middle = (n - 1) / 2;
    return middle - (k < n - 1 - k ? k : n - 1 - k);
  }

 private:
  double Ideal(std::int32_t d) const;
  double Window(std::int32_t d) const;

  FilterKind kind_;
  WindowKind window_;
  std::int32_t n_;
  double fc1_;
  double fc2_;
  double beta_ = 0;        // the adjustable Kaiser window's shape
  double kaiserNorm_ = 1;  // I0 of the shape, for either Kaiser window
};

// The largest magnitude among the taps of request designed by plan, what a
// word's shift is chosen for (korvena/fixed_point.h, ChooseWord).
double LargestTap(const DesignRequest& request, const DesignPlan& plan);

// The word of bits for the taps of request designed by plan (ChooseWord);
// their largest is looked for only when scaling needs it.
WordFormat ChooseWordFor(const DesignRequest& request, const DesignPlan& plan, std::int32_t bits,
                         Scaling scaling);

}  // namespace korvena
