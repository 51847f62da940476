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
#include "korvena/shortest_design.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

class WindowSearch {
 public:
  WindowSearch(const DesignRequest& request, WindowKind window)
      : request_(request), window_(window) {}

  // The fewest coefficients, at most maxCount (odd), with which the window
  // attains the request: N passes, N - 2 does not (or N is 1), and neither do
  // the kLookBelow lengths below that. Empty when it fails at maxCount.
  std::optional<std::int32_t> Shortest(std::int32_t maxCount) {
    const auto formula = CoefficientCount(window_, request_.Df, request_.Fs);
    Point probe = At(OddWithin(formula ? *formula : maxCount, maxCount));
    Point low{0, 0};   // fails
    Point high{0, 0};  // passes
    if (Passes(probe)) {
      high = probe;
      if (!GallopDown(high, low)) return 1;
    } else {
      low = probe;
      for (std::int32_t step = FirstStep(low.count);; step = Twice(step)) {
        if (low.count >= maxCount) return std::nullopt;
        probe = At(low.count < maxCount - step ? low.count + step : maxCount);
        if (Passes(probe)) break;
        low = probe;
      }
      high = probe;
    }
    while (true) {
      Narrow(low, high);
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
    double attainedDb;  // -inf where the attenuation is not a figure
  };

  Point At(std::int32_t count) const {
    const auto plan = PlanWith(request_, window_, count);
    const auto analysis = plan ? AnalyseDesign(request_, *plan) : std::nullopt;
    if (!analysis || !analysis->attainedAttenuationDb) return {count, -HUGE_VAL};
    return {count, *analysis->attainedAttenuationDb};
  }

  bool Passes(const Point& point) const { return point.attainedDb >= request_.Attenuation; }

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
    while (high.count - low.count > 2) {
      double guess = low.count + (high.count - low.count) / 2.0;
      if (!halveNext && std::isfinite(low.attainedDb) && high.attainedDb > low.attainedDb) {
        guess = low.count + (high.count - low.count) * (request_.Attenuation - low.attainedDb) /
                                (high.attainedDb - low.attainedDb);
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
};

}  // namespace

MeetResult ShortestPassingDesign(const DesignRequest& request, std::int32_t maxCount) {
  MeetResult result;
  const auto own = PlanDesign(request);
  const auto analysis = own ? AnalyseDesign(request, *own) : std::nullopt;
  if (analysis && analysis->unmeasured != Unmeasured::None) {
    result.outcome = analysis->unmeasured == Unmeasured::NoStopBand ? MeetOutcome::NothingToMeet
                                                                    : MeetOutcome::CannotMeet;
    result.reason = analysis->unmeasured;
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
    if (limit < 1) continue;
    if (const auto count = WindowSearch(request, window).Shortest(limit)) {
      best = count;
      bestWindow = window;
    }
  }
  if (!best) return result;  // TooLong
  result.outcome = MeetOutcome::Met;
  result.plan = *PlanWith(request, bestWindow, *best);
  result.analysis = AnalyseDesign(request, result.plan);
  return result;
}

std::string_view MeetRefusal(const MeetResult& result) {
  switch (result.outcome) {
    case MeetOutcome::Met: return {};
    case MeetOutcome::NothingToMeet: return kMsgNothingToMeet;
    case MeetOutcome::CannotMeet:
      return result.reason == Unmeasured::ZeroTaps ? kMsgZeroTapsToMeet : kMsgNoPassBandToMeet;
    case MeetOutcome::TooLong: return kMsgMeetTooLong;
  }
  return {};
}

}  // namespace korvena
