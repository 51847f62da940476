// The first crossing of a measure that rises with N, over odd lengths: the
// fewest taps at which a design passes, where the figure behind the verdict
// rises with N but for a ripple from one odd N to the next.
//
// From a start, the search brackets the crossing between a failing and a
// passing length in growing steps (up from a failing start, down from a
// passing one), narrows the bracket by interpolating on the figures, falling
// back to halving, until the two are neighbours, and then looks a few lengths
// below for a passing one that the ripple hid from the bracketing.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace korvena::detail {

// How many odd lengths below a found crossing are looked at for an earlier
// one that the ripple of the figures hid from the bracketing.
inline constexpr std::int32_t kLookBelow = 4;

// The lengths the search measures, and what it needs to know of them. Every
// length it asks of is odd and at least 1; it asks of one again where it
// comes back to it.
class CrossingProbe {
 public:
  CrossingProbe() = default;
  CrossingProbe(const CrossingProbe&) = delete;
  CrossingProbe& operator=(const CrossingProbe&) = delete;
  virtual ~CrossingProbe() = default;

  // Whether the design of count taps passes.
  virtual bool Passes(std::int32_t count) = 0;
  // Where between a failing low and a passing high the figures put the
  // crossing, a length (not rounded); empty to halve the bracket instead.
  virtual std::optional<double> Interpolate(std::int32_t low, std::int32_t high) = 0;
  // The first step, even and at least 2, of a gallop from count, just
  // measured.
  virtual std::int32_t FirstStep(std::int32_t count) = 0;
  // Whether the search is to end now.
  virtual bool Stopped() const = 0;
  // Whether no length above count, which fails, is worth a look.
  virtual bool PastFloor(std::int32_t /*count*/) { return false; }
  // Told each bracket a narrowing leaves: low fails, high = low + 2 passes.
  virtual void Narrowed(std::int32_t /*low*/, std::int32_t /*high*/) {}
};

// What the search does with a passing length found below a crossing.
enum class BelowCrossing : std::uint8_t {
  Rebracket,  // gallops down from it and narrows anew, then looks below again
  Continue,   // takes it and looks on below it, a length at a time
};

struct LookBelowRule {
  // Only below crossings of at most this many taps: above, the figures rise
  // smoothly.
  std::int32_t upToCount = std::numeric_limits<std::int32_t>::max();
  BelowCrossing found = BelowCrossing::Rebracket;
};

// The fewest odd taps, at most maxCount (odd), at which probe passes, from
// start (odd, 1..maxCount): empty when maxCount fails or the lengths past a
// failing one are past its floor. Once probe is stopped the search ends with
// the passing length it has, not known to be the fewest, or empty.
std::optional<std::int32_t> FirstCrossing(CrossingProbe& probe, std::int32_t start,
                                          std::int32_t maxCount, LookBelowRule rule = {});

// The odd number nearest to value within 1..limit (limit odd).
std::int32_t OddWithin(double value, std::int32_t limit);

// A gallop's step: length rounded down to even, and at least 2.
std::int32_t EvenStep(double length);

}  // namespace korvena::detail
