// Korvena's design engine: linear-phase FIR filters by the window method.
//
// Map of the engine:
//   - DesignRequest, FilterKind, WindowKind: the values of one design.
//   - kWindows, ChooseWindow, CoefficientCount, PlanDesign: window choice, the
//     number of coefficients N and the normalised cut-offs.
//   - Coefficient, BesselI0: the value of one coefficient (coefficients.cpp).
//   - WriteReport, DesignFilter: the plain-text report, streamed to a sink or
//     collected into a list of lines (report.cpp).
//   - FormatCoefficient: the report's number format (number_format.cpp).
//   - ValidateInputs: the frequency checks the wizard runs before a design
//     (validation.cpp).
//
// Frequencies are whole hertz and attenuations whole decibels, both signed
// 32-bit; normalised frequencies are doubles in cycles per sample. Every
// function is total: any value of its arguments gives a defined result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvena {

// Any byte is accepted; values past BandStop design an all-pass of ones.
enum class FilterKind : std::uint8_t { LowPass = 0, HighPass = 1, BandPass = 2, BandStop = 3 };

// Any byte is accepted; values past Kaiser use a window of ones.
enum class WindowKind : std::uint8_t {
  Rectangular = 0,
  Hanning = 1,
  Hamming = 2,
  Blackman = 3,
  Kaiser = 4,
};

struct DesignRequest {
  FilterKind Kind = FilterKind::LowPass;
  std::int32_t Fs = 0;           // sampling frequency, Hz
  std::int32_t F1 = 0;           // first edge frequency, Hz
  std::int32_t F2 = 0;           // second edge frequency, Hz; band kinds only
  std::int32_t Df = 0;           // transition width, Hz
  std::int32_t Attenuation = 0;  // required stop-band attenuation, dB
};

struct WindowInfo {
  std::string_view label;         // as the report names it
  std::int32_t maxAttenuationDb;  // chosen above the previous window's bound, up to this one
  double transitionFactor;        // D = N * Df / Fs, the normalised transition width
};

// The window-method table, indexed by WindowKind. Above the last bound the
// rectangular window is kept, as for the lowest attenuations.
inline constexpr std::array<WindowInfo, 5> kWindows{{
    {"Pravougaona", 21, 0.9},
    {"Hanningova", 44, 3.1},
    {"Hammingova", 53, 3.3},
    {"Blackman", 74, 5.5},
    {"Kaizer", 90, 5.71},
}};
static_assert(kWindows.size() == static_cast<std::size_t>(WindowKind::Kaiser) + 1);

// Shape parameter of the Kaiser window.
inline constexpr double kKaiserBeta = 8.96;

// True for the kinds with two edges, band-pass and band-stop: F2 counts.
constexpr bool IsBandKind(FilterKind kind) {
  return kind == FilterKind::BandPass || kind == FilterKind::BandStop;
}

// The label the report gives a filter kind; empty for an unknown kind.
std::string_view FilterLabel(FilterKind kind);

// The window for a required stop-band attenuation in dB.
WindowKind ChooseWindow(std::int32_t attenuationDb);

// N = Trunc(D / r + 1) with r = Df / Fs, both divisions in extended precision.
// Empty when N does not fit a positive 32-bit count: Fs or Df zero, a
// negative ratio, or a quotient of 2^31 or more.
std::optional<std::int32_t> CoefficientCount(WindowKind window, std::int32_t dfHz,
                                             std::int32_t fsHz);

struct DesignPlan {
  WindowKind window = WindowKind::Rectangular;
  std::optional<std::int32_t> count;  // N, empty when it does not fit (see CoefficientCount)
  double fc1 = 0;                     // first cut-off, cycles per sample
  double fc2 = 0;                     // second cut-off, cycles per sample
};

// Window, N and cut-offs of a request, without computing any coefficient.
// The cut-offs are NaN when Fs is zero.
DesignPlan PlanDesign(const DesignRequest& request);

// The coefficient at distance d (0 <= d <= (N-1)/2) from the centre of an
// N-tap filter: the ideal impulse response times the window, both at d.
// fc1 and fc2 are cut-offs in cycles per sample; fc2 is used by the band
// kinds only.
double Coefficient(std::int32_t d, FilterKind kind, WindowKind window, std::int32_t n, double fc1,
                   double fc2);

// Zeroth-order modified Bessel function of the first kind, by its power
// series, stopping after the first term not above 1e-7.
double BesselI0(double x);

// A coefficient as the report prints it: "+0.000000;-0.000000" with the
// given decimal separator. NaN prints as "NAN", infinities as "+INF"/"-INF".
std::string FormatCoefficient(double value, std::string_view decimalSeparator);

// Receives report lines in order, without line ends.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual void Line(std::string_view text) = 0;
};

// Streams the report of a request into sink, one line at a time. Returns
// false, writing nothing, when the request's N does not fit (see
// CoefficientCount).
bool WriteReport(const DesignRequest& request, std::string_view decimalSeparator, ReportSink& sink);

// Clears lines and fills it with the report; returns what WriteReport does.
bool DesignFilter(const DesignRequest& request, std::vector<std::string>& lines,
                  std::string_view decimalSeparator);

// Messages of the checks on a request's frequencies (F1, F2, Df, Fs in Hz),
// in the order they are to be shown. Empty when the request is accepted.
std::vector<std::string_view> ValidateInputs(FilterKind kind, std::int32_t f1Hz, std::int32_t f2Hz,
                                             std::int32_t dfHz, std::int32_t fsHz);

// A whole number as the input fields and the command line read it: an
// optional "+" or "-" and decimal digits, nothing else, within 32 bits.
// Empty for any other text.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

// Bounds of every frequency field, in Hz.
inline constexpr std::int32_t kMinFrequencyHz = 1;
inline constexpr std::int32_t kMaxFrequencyHz = 100000000;

inline constexpr std::string_view kMsgOutOfRange =
    "Vrijednosti frekvencija moraju biti između 1 i 100000000 Hz !";
inline constexpr std::string_view kMsgF1AboveLimit =
    "Frekvenicja f1 mora biti manja od (fs/2)-df !";
inline constexpr std::string_view kMsgF1BelowDf = "Frekvenicja f1 mora biti veca od df !";
inline constexpr std::string_view kMsgF1AboveF2 = "Frekvenicja f1 mora biti manja od f2 !";
inline constexpr std::string_view kMsgF2AboveLimit = "Frekvenicja f2 mora biti manja od Fs/2-df!";

}  // namespace korvena
