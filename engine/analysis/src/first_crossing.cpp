#include "first_crossing.h"

#include <algorithm>
#include <cmath>

#include "korvena/analysis.h"

namespace korvena::detail {
namespace {

// The step after step: twice it, until it spans every length there is.
std::int32_t Twice(std::int32_t step) { return step < kMaxAnalysedCount ? 2 * step : step; }

// Down from a passing high in growing steps to a failing length (low);
// false when every length down to 1 passes (high is then 1) or probe is
// stopped.
bool GallopDown(CrossingProbe& probe, std::int32_t& high, std::int32_t& low) {
  for (std::int32_t step = probe.FirstStep(high); high > 1 && !probe.Stopped();
       step = Twice(step)) {
    const std::int32_t next = high > step ? high - step : 1;
    if (!probe.Passes(next)) {
      low = next;
      return true;
    }
    high = next;
  }
  return false;
}

// Up from a failing low in growing steps to a passing length (high), at
// most maxCount; false when maxCount fails, the lengths are past the floor,
// or probe is stopped.
bool GallopUp(CrossingProbe& probe, std::int32_t maxCount, std::int32_t& low, std::int32_t& high) {
  for (std::int32_t step = probe.FirstStep(low);; step = Twice(step)) {
    if (low >= maxCount || probe.Stopped()) return false;
    const std::int32_t next = low < maxCount - step ? low + step : maxCount;
    if (probe.Passes(next)) {
      high = next;
      return true;
    }
    if (probe.PastFloor(next)) return false;
    low = next;
  }
}

// Narrows a failing low and a passing high to neighbours. Interpolation
// lands near the crossing where the rise is smooth; a step that fails to
// halve the bracket is followed by a halving.
void Narrow(CrossingProbe& probe, std::int32_t& low, std::int32_t& high) {
  bool halveNext = false;
  while (high - low > 2 && !probe.Stopped()) {
    double guess = low + (high - low) / 2.0;
    if (!halveNext) {
      if (const auto interpolated = probe.Interpolate(low, high)) guess = *interpolated;
    }
    const std::int32_t before = high - low;
    const std::int32_t middle = std::clamp(OddWithin(guess, high), low + 2, high - 2);
    (probe.Passes(middle) ? high : low) = middle;
    halveNext = !halveNext && (high - low) * 2 > before;
  }
}

// The first passing length from `from` down, within kLookBelow lengths of
// high, whose high - 2 fails.
std::optional<std::int32_t> FirstBelow(CrossingProbe& probe, std::int32_t high, std::int32_t from) {
  for (std::int32_t n = from; n >= 1 && n >= high - 2 - 2 * kLookBelow && !probe.Stopped();
       n -= 2) {
    if (probe.Passes(n)) return n;
  }
  return std::nullopt;
}

}  // namespace

std::int32_t OddWithin(double value, std::int32_t limit) {
  if (!(value > 1)) return 1;
  if (!(value < limit)) return limit;
  const auto n = static_cast<std::int32_t>(value);
  return n % 2 == 1 ? n : n + 1 <= limit ? n + 1 : n - 1;
}

std::int32_t EvenStep(double length) {
  return std::max<std::int32_t>(2, static_cast<std::int32_t>(length) / 2 * 2);
}

std::optional<std::int32_t> FirstCrossing(CrossingProbe& probe, std::int32_t start,
                                          std::int32_t maxCount, LookBelowRule rule) {
  // From here on a stop ends the search with high.
  std::int32_t low = 0;
  std::int32_t high = 0;
  if (probe.Passes(start)) {
    high = start;
    if (!GallopDown(probe, high, low)) return high;  // 1, or stopped
  } else {
    low = start;
    if (!GallopUp(probe, maxCount, low, high)) return std::nullopt;
  }
  while (true) {
    Narrow(probe, low, high);
    if (probe.Stopped()) return high;
    probe.Narrowed(low, high);
    if (high > rule.upToCount) return high;
    std::optional<std::int32_t> lower = FirstBelow(probe, high, high - 4);
    if (rule.found == BelowCrossing::Continue) {
      for (; lower; lower = FirstBelow(probe, high, high - 2)) high = *lower;
      return high;
    }
    if (!lower) return high;
    high = *lower;
    if (!GallopDown(probe, high, low)) return high;  // 1, or stopped
  }
}

}  // namespace korvena::detail
