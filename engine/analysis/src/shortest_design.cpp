// The search for the shortest design that attains its request.
//
// For one window the attained attenuation rises with N, steeply while the
// filter's transition is wider than the request's and slowly after, with a
// ripple of a few dB from one odd N to the next. The search brackets the first
// crossing of A between a failing and a passing length, starting at the
// formula's N, and narrows the bracket by interpolating on the attained
// figures, falling back to halving, until the two are neighbours.
//
// The window chosen for A is searched first, as it mostly wins; every other
// candidate is searched within the best length found so far (a window lower in
// the table wins ties), and one that fails at that length has no shorter
// design worth a look.
//
// Both the bracketing and the bounds trust the attained figure to rise with
// N but for a ripple that the look below a crossing covers, and the ripple
// can be deeper. A band-stop at 100 dB (Fs 1012201, F1 53168, F2 319780,
// Df 6211) is met by Kaiser with 3085 coefficients, though 2883 pass too:
// 2881 and 3083 fail. A low-pass at 53 dB bounded to 59 coefficients
// (Fs 8000, F1 1500, Df 500) is refused, though Hamming passes with 57: 59
// fails.
//
// Each design the search looks at is measured once, however often the search
// comes back to it, and all on one FFT buffer and one plan a length. A design
// is first measured at the edges of its stop bands, where the analysis
// evaluates |H| directly: its attained figure is at most what the edges give,
// so one that fails there fails, with no FFT. Only the designs that pass at
// their edges, and those whose figure the interpolation uses, are analysed on
// the full grid, and then only their stop bands; the last design that passes
// keeps its grid, and the analysis handed back is made from it, as
// AnalyseDesign makes its own. The search looks at the same designs and comes
// to the same answer as one that analyses each in full.
#include "korvena/shortest_design.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "analysis_parts.h"

namespace korvena {
namespace {

// The bracketing search steps away from the formula's N by this part of it
// at first, then by twice the last step each time: the crossing is mostly
// near the formula's N, and sometimes far from it.
constexpr double kFirstStep = 0.02;

// The odd number nearest to value within 1..limit (limit odd).
std::int32_t OddWithin(double value, std::int32_t limit) {
  if (!(value > 1)) return 1;
  if (!(value < limit)) return limit;
  const auto n = static_cast<std::int32_t>(value);
  return n % 2 == 1 ? n : n + 1 <= limit ? n + 1 : n - 1;
}

// How many odd lengths below a found crossing are looked at for an earlier
// one that the ripple of the attained figures hid from the bracketing.
constexpr std::int32_t kLookBelow = 4;

// Shares of what is left of the search's progress that one design takes:
// its taps and stop-band edges, and then, if it gets one, its analysis on the
// full grid. The search does not know how many it will look at; each takes a
// share of the rest, so the fraction keeps moving and reaches 1 at the end.
constexpr double kEdgesShare = 0.01;
constexpr double kAnalysisShare = 0.08;

bool HasBand(const std::vector<Band>& bands, BandRole role) {
  return std::any_of(bands.begin(), bands.end(),
                     [role](const Band& band) { return band.role == role; });
}

// The designs of one request the search has measured, and what it needs to
// measure more: the request's bands, one grid transform, and the grid of the
// last design that passed.
class Measurements {
 public:
  Measurements(const DesignRequest& request, ProgressPart progress)
      : request_(request),
        bands_(ResponseBands(request)),
        measurable_(request.Fs > 0 && HasBand(bands_, BandRole::Stop) &&
                    HasBand(bands_, BandRole::Pass)),
        progress_(progress) {}

  bool Stopped() const { return progress_.StopRequested(); }

  // The part of the progress the next step takes: share of what is left.
  ProgressPart NextPart(double share) {
    const double from = done_;
    done_ += (1 - done_) * share;
    return progress_.Sub(from, done_);
  }

  // Whether the window with count taps attains the request.
  bool Passes(WindowKind window, std::int32_t count) { return Known(window, count, false).passes; }

  // The attained attenuation of the window with count taps (see
  // AnalyseDesign), -inf where it is not a figure.
  double AttainedDb(WindowKind window, std::int32_t count) {
    return *Known(window, count, true).attainedDb;
  }

  // Designs analysed on the full grid, and designs ruled out at their
  // stop-band edges alone.
  std::int32_t Analysed() const { return analysed_; }
  std::int32_t RuledOutAtEdges() const { return ruledOutAtEdges_; }

  // The analysis of the design with this window and count, made from the grid
  // the search kept when it passed; empty when stopped.
  std::optional<ResponseAnalysis> Analysis(WindowKind window, std::int32_t count) {
    const ProgressPart part = progress_.Sub(done_, 1);
    const auto plan = PlanWith(request_, window, count);
    if (!plan) return std::nullopt;
    const std::vector<double> h = DesignCoefficients(request_, *plan, part.Sub(0, 0.5));
    if (!kept_ || kept_->window != window || kept_->count != count) {
      return detail::AnalyseOnGrid(request_, h, 0, transform_, part.Sub(0.5, 1));
    }
    const double fsHz = request_.Fs;
    const double stepHz = fsHz / static_cast<double>(detail::FftLength(count, 0));
    const auto worstPass = detail::WorstOverBands(bands_, BandRole::Pass, h, fsHz, kept_->grid,
                                                  stepHz, part.Sub(0.5, 1));
    if (Stopped()) return std::nullopt;
    return detail::AssembleAnalysis(request_, h, bands_, std::move(kept_->grid), stepHz,
                                    kept_->worstStop, worstPass);
  }

 private:
  // The taps of the last design ruled out at its edges.
  struct RuledOut {
    WindowKind window = WindowKind::Rectangular;
    std::int32_t count = 0;
    std::vector<double> h;
  };

  // The grid of a design that passed, and its worst stop-band magnitude.
  struct Kept {
    WindowKind window;
    std::int32_t count;
    std::vector<double> grid;
    double worstStop;
  };

  // What is known of a design.
  struct Measure {
    bool passes = false;
    // Empty where the design failed at its stop-band edges and its figure
    // was not asked for.
    std::optional<double> attainedDb;
  };

  // What is known of the window with count taps, measured now if it was not,
  // or if its figure is asked for and was not worked out.
  const Measure& Known(WindowKind window, std::int32_t count, bool figure) {
    auto [known, added] = measured_.try_emplace(std::make_pair(window, count));
    if (added || (figure && !known->second.attainedDb)) {
      known->second = MeasureNow(window, count, figure);
    }
    return known->second;
  }

  // Measures the design; one that a stop cut short fails, with no figure.
  Measure MeasureNow(WindowKind window, std::int32_t count, bool figure) {
    constexpr Measure kNoFigure{false, -HUGE_VAL};
    const auto plan = PlanWith(request_, window, count);
    if (!plan || !measurable_ || Stopped()) return kNoFigure;
    std::vector<double> h;
    const ProgressPart edgesPart = NextPart(kEdgesShare);
    if (ruledOut_.window == window && ruledOut_.count == count) {
      h = std::move(ruledOut_.h);
      ruledOut_.count = 0;
    } else {
      h = DesignCoefficients(request_, *plan, edgesPart);
    }
    if (h.empty() || detail::AllPrintAsZero(h)) return kNoFigure;
    const double fsHz = request_.Fs;
    if (!figure && -MagnitudeDb(detail::WorstAtStopEdges(bands_, h, fsHz)) < request_.Attenuation) {
      ++ruledOutAtEdges_;
      // Mostly the next low end of a bracket, whose figure the next
      // interpolation asks for.
      ruledOut_ = {window, count, std::move(h)};
      return {};
    }
    ++analysed_;
    const ProgressPart part = NextPart(kAnalysisShare);
    const std::int64_t fftLength = detail::FftLength(count, 0);
    const std::span<const double> grid = transform_.Magnitudes(h, fftLength, part.Sub(0, 0.85));
    if (grid.empty()) return kNoFigure;
    const double stepHz = fsHz / static_cast<double>(fftLength);
    const double worstStop =
        *detail::WorstOverBands(bands_, BandRole::Stop, h, fsHz, grid, stepHz, part.Sub(0.85, 1));
    if (Stopped()) return kNoFigure;
    const double attainedDb = -MagnitudeDb(worstStop);
    const bool passes = attainedDb >= request_.Attenuation;
    if (passes) {
      if (!kept_) kept_.emplace();
      kept_->window = window;
      kept_->count = count;
      kept_->grid.assign(grid.begin(), grid.end());
      kept_->worstStop = worstStop;
    }
    return {passes, attainedDb};
  }

  const DesignRequest& request_;
  std::vector<Band> bands_;
  bool measurable_;  // the analysis gives a figure, given taps that print
  ProgressPart progress_;
  double done_ = 0;  // the fraction of progress_ handed out so far
  detail::GridTransform transform_;
  std::map<std::pair<WindowKind, std::int32_t>, Measure> measured_;
  std::optional<Kept> kept_;
  RuledOut ruledOut_;
  std::int32_t analysed_ = 0;
  std::int32_t ruledOutAtEdges_ = 0;
};

class WindowSearch {
 public:
  WindowSearch(const DesignRequest& request, WindowKind window, Measurements& measurements)
      : request_(request), window_(window), measurements_(measurements) {}

  // The fewest coefficients, at most maxCount (odd), with which the window
  // attains the request: N passes, N - 2 does not (or N is 1), and neither do
  // the kLookBelow lengths below that. Empty when it fails at maxCount.
  std::optional<std::int32_t> Shortest(std::int32_t maxCount) {
    const auto formula = CoefficientCount(window_, request_.Df, request_.Fs);
    Point probe = At(OddWithin(formula ? *formula : maxCount, maxCount));
    Point low{0, false};  // fails
    Point high{0, true};  // passes
    if (Passes(probe)) {
      high = probe;
      if (!GallopDown(high, low)) return 1;
    } else {
      low = probe;
      for (std::int32_t step = FirstStep(low.count);; step = Twice(step)) {
        if (low.count >= maxCount || measurements_.Stopped()) return std::nullopt;
        probe = At(low.count < maxCount - step ? low.count + step : maxCount);
        if (Passes(probe)) break;
        low = probe;
      }
      high = probe;
    }
    while (true) {
      Narrow(low, high);
      if (measurements_.Stopped()) return std::nullopt;
      std::optional<Point> lower;
      for (std::int32_t n = high.count - 4; n >= 1 && n >= high.count - 2 - 2 * kLookBelow;
           n -= 2) {
        if (const Point point = At(n); Passes(point)) {
          lower = point;
          break;
        }
      }
      if (!lower) return high.count;
      high = *lower;
      if (!GallopDown(high, low)) return 1;
    }
  }

 private:
  struct Point {
    std::int32_t count;
    bool passes;
  };

  Point At(std::int32_t count) const { return {count, measurements_.Passes(window_, count)}; }

  static bool Passes(const Point& point) { return point.passes; }

  // The attained figure at a point, -inf where it is not a figure.
  double AttainedDb(const Point& point) const {
    return measurements_.AttainedDb(window_, point.count);
  }

  // An even step, kFirstStep of count and at least 2.
  static std::int32_t FirstStep(std::int32_t count) {
    return std::max<std::int32_t>(2, static_cast<std::int32_t>(count * kFirstStep) / 2 * 2);
  }
  static std::int32_t Twice(std::int32_t step) {
    return step < kMaxAnalysedCount ? 2 * step : step;
  }

  // Down from a passing length in growing steps to a failing one (low);
  // false when every length down to 1 passes (high is then 1).
  bool GallopDown(Point& high, Point& low) const {
    for (std::int32_t step = FirstStep(high.count); high.count > 1; step = Twice(step)) {
      const Point probe = At(high.count > step ? high.count - step : 1);
      if (!Passes(probe)) {
        low = probe;
        return true;
      }
      high = probe;
    }
    return false;
  }

  // Narrows a failing low and a passing high to neighbours. Interpolation
  // lands near the crossing where the rise is smooth; a step that fails to
  // halve the bracket is followed by a halving.
  void Narrow(Point& low, Point& high) const {
    bool halveNext = false;
    while (high.count - low.count > 2 && !measurements_.Stopped()) {
      double guess = low.count + (high.count - low.count) / 2.0;
      if (!halveNext) {
        const double lowDb = AttainedDb(low);
        const double highDb = AttainedDb(high);
        if (std::isfinite(lowDb) && highDb > lowDb) {
          guess = low.count +
                  (high.count - low.count) * (request_.Attenuation - lowDb) / (highDb - lowDb);
        }
      }
      const std::int32_t before = high.count - low.count;
      const Point middle =
          At(std::clamp(OddWithin(guess, high.count), low.count + 2, high.count - 2));
      (Passes(middle) ? high : low) = middle;
      halveNext = !halveNext && (high.count - low.count) * 2 > before;
    }
  }

  const DesignRequest& request_;
  WindowKind window_;
  Measurements& measurements_;
};

// Why the request's own design has no attained figure, when the analysis
// says so of it whatever its window and N: no stop band, no pass band, or
// taps that all print as zero. None when it has one, cannot be analysed, or
// progress asks to stop.
Unmeasured OwnReason(const DesignRequest& request, ProgressPart progress) {
  const auto own = PlanDesign(request);
  if (!own || request.Fs <= 0 || own->count > kMaxAnalysedCount) return Unmeasured::None;
  const std::vector<Band> bands = ResponseBands(request);
  if (!HasBand(bands, BandRole::Stop)) return Unmeasured::NoStopBand;
  if (!HasBand(bands, BandRole::Pass)) return Unmeasured::NoPassBand;
  const std::vector<double> h = DesignCoefficients(request, *own, progress);
  if (!h.empty() && detail::AllPrintAsZero(h)) return Unmeasured::ZeroTaps;
  return Unmeasured::None;
}

// The search of ShortestPassingDesign, measuring in measurements; what it
// returns means nothing once they were asked to stop.
MeetResult Search(const DesignRequest& request, std::int32_t maxCount, Measurements& measurements) {
  MeetResult result;
  const Unmeasured reason = OwnReason(request, measurements.NextPart(kEdgesShare));
  if (reason != Unmeasured::None) {
    result.outcome =
        reason == Unmeasured::NoStopBand ? MeetOutcome::NothingToMeet : MeetOutcome::CannotMeet;
    result.reason = reason;
    return result;
  }
  // Odd, and within what the analysis takes.
  maxCount = std::clamp(maxCount, 1, kMaxAnalysedCount);
  if (maxCount % 2 == 0) --maxCount;

  // The window chosen for A is searched first, or the last of the table when
  // A lies above its bounds; then the windows above it, each of which must be
  // shorter to win, and those below it down to the chosen one, each of which
  // wins on equal N.
  const WindowKind chosen = ChooseWindow(request.Attenuation);
  const WindowKind first =
      request.Attenuation > kWindows.back().maxAttenuationDb ? WindowKind::Kaiser : chosen;
  std::vector<WindowKind> order{first};
  for (int w = static_cast<int>(first) + 1; w <= static_cast<int>(WindowKind::Kaiser); ++w) {
    order.push_back(static_cast<WindowKind>(w));
  }
  for (int w = static_cast<int>(first) - 1; w >= static_cast<int>(chosen); --w) {
    order.push_back(static_cast<WindowKind>(w));
  }
  std::optional<std::int32_t> best;
  WindowKind bestWindow = first;
  for (const WindowKind window : order) {
    std::int32_t limit = maxCount;
    if (best) limit = window > bestWindow ? *best - 2 : *best;
    if (limit < 1 || measurements.Stopped()) continue;
    if (const auto count = WindowSearch(request, window, measurements).Shortest(limit)) {
      best = count;
      bestWindow = window;
    }
  }
  if (!best || measurements.Stopped()) return result;  // TooLong
  result.outcome = MeetOutcome::Met;
  result.plan = *PlanWith(request, bestWindow, *best);
  result.analysis = measurements.Analysis(bestWindow, *best);
  return result;
}

}  // namespace

MeetResult ShortestPassingDesign(const DesignRequest& request, std::int32_t maxCount,
                                 ProgressPart progress) {
  Measurements measurements(request, progress);
  MeetResult result = Search(request, maxCount, measurements);
  if (measurements.Stopped()) {
    result = MeetResult{};
    result.outcome = MeetOutcome::Stopped;
  } else {
    progress.Set(1);
  }
  result.analysed = measurements.Analysed();
  result.ruledOutAtEdges = measurements.RuledOutAtEdges();
  return result;
}

std::string_view MeetRefusal(const MeetResult& result) {
  switch (result.outcome) {
    case MeetOutcome::Met: return {};
    case MeetOutcome::NothingToMeet: return kMsgNothingToMeet;
    case MeetOutcome::CannotMeet:
      return result.reason == Unmeasured::ZeroTaps ? kMsgZeroTapsToMeet : kMsgNoPassBandToMeet;
    case MeetOutcome::TooLong: return kMsgMeetTooLong;
    case MeetOutcome::Stopped: return kMsgMeetStopped;
  }
  return {};
}

}  // namespace korvena
