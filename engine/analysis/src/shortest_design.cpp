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
// can be deeper. Searched alone, the table's Kaiser window meets a band-stop
// at 100 dB (Fs 1012201, F1 53168, F2 319780, Df 6211) with 3085
// coefficients, though 2883 pass too: 2881 and 3083 fail. Hamming alone
// bounded to 59 coefficients is refused a low-pass at 53 dB (Fs 8000,
// F1 1500, Df 500), though it passes with 57: 59 fails. With every
// candidate, the adjustable Kaiser window meets them with 1049 and 53.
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
//
// In integers of B bits the attained figure stops rising with N: the
// quantisation's error grows with the taps, about as their square root,
// while the doubles' stop band has little left to fall. Once a window's
// integers fail on the full grid where its doubles clear the request by
// kFloorMarginDb, the search stops lengthening it rather than galloping on
// to kMaxSearchedCount taps analysed at a few million grid points each.
//
// The fewest bits for a refusal take a search a word length; for designs of
// hundreds of thousands of taps, each search takes tens of seconds. The
// searches share a bound on their work, and past it the bits are estimated
// from one design a window: fewer bits may then do, and the refusal says so.
#include "korvena/shortest_design.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "analysis_parts.h"
#include "first_crossing.h"

namespace korvena {
namespace {

using detail::OddWithin;

// The bracketing search steps away from the formula's N by this part of it
// at first, then by twice the last step each time: the crossing is mostly
// near the formula's N, and sometimes far from it.
constexpr double kFirstStep = 0.02;

// The tuning of the adjustable Kaiser window's shape stops after this many
// full analyses, keeping the best found.
constexpr int kMaxShapeSteps = 12;
// The first step from a count foreseen from other shapes' counts, a part of it.
constexpr double kNearStep = 0.004;
// How far a design's doubles must clear the request for its integers'
// failure to be their quantisation's (see BelowFloor), dB: the doubles' stop
// band then leaves half the allowed magnitude to the integers' error.
constexpr double kFloorMarginDb = 6;
// Up to this many taps the edges' figure ripples from one odd N to the next.
constexpr std::int32_t kRippleCount = 4096;
// Up to this many taps the adjustable Kaiser window's shortest design is
// looked for below the tuned one with the shapes within kScanAround of the
// formula's, kScanStep thousandths apart: in growing steps while some shape
// attains the request, then count by count, until kScanMisses counts in a row
// attain nothing.
constexpr std::int32_t kScanCount = 512;
constexpr double kScanAround = 3;
constexpr std::int32_t kScanStep = 25;
constexpr int kScanMisses = 2;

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
  // fixedBeta: the adjustable Kaiser window's shape, or empty to tune it for
  // each N.
  // budget: work left to searches that share it (see Spend), or null for
  // no bound; the search ends as if stopped once it is spent.
  Measurements(const DesignRequest& request, ProgressPart progress,
               std::optional<double> fixedBeta = std::nullopt,
               std::optional<IntegerWord> integers = std::nullopt, std::int64_t* budget = nullptr)
      : request_(request),
        bands_(ResponseBands(request)),
        measurable_(request.Fs > 0 && HasBand(bands_, BandRole::Stop) &&
                    HasBand(bands_, BandRole::Pass)),
        progress_(progress),
        fixedBeta_(fixedBeta),
        integers_(integers),
        budget_(budget) {}

  // The taps h as the search measures them: the design's own, or with
  // integers, the integers of its word divided by its scale.
  void Realise(std::vector<double>& h) const {
    if (!integers_) return;
    double largest = 0;
    for (const double tap : h) largest = std::max(largest, std::fabs(tap));
    const WordFormat word = ChooseWord(integers_->bits, integers_->scaling, largest);
    for (double& tap : h) tap = WordValue(Quantise(tap, word), word);
  }

  // The plan of the window with count taps: for the adjustable Kaiser window
  // with the shape the search gave it at that count.
  std::optional<DesignPlan> Plan(WindowKind window, std::int32_t count) const {
    double beta = 0;
    if (window == WindowKind::AdjustableKaiser) {
      const auto found = betas_.find(count);
      beta = found != betas_.end() ? found->second : fixedBeta_.value_or(0);
    }
    return PlanWith(request_, window, count, beta);
  }

  // Measures anew in integers of another word, on the same grid transform,
  // with a part of progress of its own.
  void UseWord(IntegerWord integers, ProgressPart progress) {
    progress_ = progress;
    done_ = 0;
    integers_ = integers;
    measured_.clear();
    ruledOut_.count = 0;
    kept_.reset();
  }

  bool Stopped() const { return progress_.StopRequested() || OverBudget(); }
  bool OverBudget() const { return budget_ != nullptr && *budget_ < 0; }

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

  // Whether the integers' quantisation alone keeps the window with count
  // taps from the request: its integers fail where its doubles attain the
  // request by kFloorMarginDb more. The integers' error grows with N while
  // the doubles have little left to gain, so longer designs of the window
  // fail too. Always false without integers, and for integers ruled out at
  // their edges: those cost O(N), and the doubles' analysis would not pay.
  bool BelowFloor(WindowKind window, std::int32_t count) {
    if (!integers_ || !measurable_ || Stopped()) return false;
    if (const Measure& known = Known(window, count, false); known.passes || !known.attainedDb) {
      return false;
    }
    const auto plan = Plan(window, count);
    if (!plan) return false;
    Spend(count);
    return DoublesClear(DesignCoefficients(request_, *plan, NextPart(kEdgesShare)));
  }

  // The adjustable Kaiser window's shortest design, at most maxCount (odd)
  // taps, with its shape tuned: empty when none attains the request.
  //
  // A larger shape lowers the side lobes and widens the transition, which the
  // stop-band edges feel first. So for a shape the fewest taps whose design
  // passes at its edges, N(shape), grow with the shape, and that design
  // attains the request once the shape is enough for the side lobes. The
  // shortest design is N(shape) at the smallest shape that is enough: found
  // from Kaiser's formula by steps on the side lobes' shortfall (about
  // 0.1102 of shape a dB above 50 dB, the formula's own slope below), then
  // narrowed to neighbouring thousandths, the precision the report states the
  // shape with. Each step costs one full analysis; the counts cost O(N) each.
  // In steps: TuneShape tunes the shape, with each shape's count at the
  // edges from EdgeCount, and ScanBelow looks below a short filter's count.
  // The shape found is remembered for Plan.
  std::optional<std::int32_t> KaiserShortest(std::int32_t maxCount) {
    if (!measurable_) return std::nullopt;
    const std::optional<ShapeTrial> tuned = TuneShape(maxCount);
    if (!tuned) return std::nullopt;
    std::int32_t count = tuned->count;
    std::int32_t shape = tuned->milli;
    if (count <= kScanCount) ScanBelow(count, shape);
    betas_[count] = shape / 1000.0;
    return count;
  }

  // A shape, in thousandths, among kScanStep steps within kScanAround of
  // Kaiser's formula, with which the adjustable Kaiser window of count taps
  // attains the request: the one that attains the most, or given near, the
  // first found going out from the step nearest it. Empty when none does.
  std::optional<std::int32_t> ScanShapes(std::int32_t count,
                                         std::optional<std::int32_t> near = std::nullopt) {
    const double formula = KaiserBeta(request_.Attenuation);
    const auto low =
        static_cast<std::int32_t>(std::lround(std::max(0.0, formula - kScanAround) * 1000));
    const auto high = static_cast<std::int32_t>(
        std::lround(std::min(kMaxKaiserBeta, formula + kScanAround) * 1000));
    // The steps in the order they are tried: all of them in turn, or those
    // nearest near first.
    std::vector<std::int32_t> order;
    for (std::int32_t shape = low; shape <= high; shape += kScanStep) order.push_back(shape);
    if (near) {
      std::stable_sort(order.begin(), order.end(), [&](std::int32_t x, std::int32_t y) {
        return std::abs(x - *near) < std::abs(y - *near);
      });
    }
    std::optional<std::int32_t> best;
    double bestDb = -HUGE_VAL;
    for (const std::int32_t shape : order) {
      if (Stopped()) break;
      const std::vector<double> h = KaiserTaps(count, shape);
      ++ruledOutAtEdges_;
      if (EdgeShortfall(h) > 0) continue;
      --ruledOutAtEdges_;
      const Measure measure = Analyse(WindowKind::AdjustableKaiser, count, h, shape / 1000.0);
      if (measure.passes && *measure.attainedDb > bestDb) {
        best = shape;
        bestDb = *measure.attainedDb;
        if (near) break;
      }
    }
    return best;
  }

  // The analysis of the design with this window and count, made from the grid
  // the search kept when it passed; empty when stopped.
  std::optional<ResponseAnalysis> Analysis(WindowKind window, std::int32_t count) {
    const ProgressPart part = progress_.Sub(done_, 1);
    const auto plan = Plan(window, count);
    if (!plan) return std::nullopt;
    std::vector<double> h = DesignCoefficients(request_, *plan, part.Sub(0, 0.5));
    Realise(h);
    if (!kept_ || kept_->window != window || kept_->count != count || kept_->beta != plan->beta) {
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
    double beta;  // of an adjustable Kaiser window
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

  // The taps of the adjustable Kaiser window with count taps and shape
  // milli / 1000: the generator's values bit for bit, the ideal response at
  // each distance worked out once for every count and shape.
  std::vector<double> KaiserTaps(std::int32_t count, std::int32_t milli, bool realise = true) {
    const auto plan = PlanWith(request_, WindowKind::AdjustableKaiser, count, milli / 1000.0);
    const CoefficientGenerator generator(request_.Kind, *plan);
    const std::int32_t middle = (count - 1) / 2;
    Spend(count);
    for (auto d = static_cast<std::int32_t>(ideal_.size()); d <= middle; ++d) {
      ideal_.push_back(generator.IdealAt(d));
    }
    std::vector<double> h(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k <= count - 1 - k; ++k) {
      const std::int32_t d = middle - k;
      const double value = ideal_[static_cast<std::size_t>(d)] * generator.WindowAt(d);
      h[static_cast<std::size_t>(k)] = value;
      h[static_cast<std::size_t>(count - 1 - k)] = value;
    }
    if (realise) Realise(h);
    return h;
  }

  // How far a design is from passing at the edges of its stop bands, in dB:
  // at most 0 where it passes there.
  double EdgeShortfall(const std::vector<double>& h) const {
    return request_.Attenuation + MagnitudeDb(detail::WorstAtStopEdges(bands_, h, request_.Fs));
  }

  // Shapes tried by TuneShape, in thousandths, with how far their designs
  // are from the request in dB and their counts at the edges. A design that
  // passes is edge-bound, at the request within a hair, and says nothing of
  // the slope; those that fail are bound by their side lobes, whose
  // attenuation rises about linearly with the shape.
  struct ShapeTrial {
    std::int32_t milli;
    double marginDb;
    std::int32_t count;
  };
  // The shapes too small and the smallest one enough found so far.
  struct Tuning {
    std::optional<ShapeTrial> failing;
    std::optional<ShapeTrial> failedBefore;  // the one before, for the slope
    std::optional<ShapeTrial> passing;
    // The passing shape with the fewest taps, the smaller shape on equal
    // counts: mostly the last one that passed, but where the stop band is
    // narrow beside the transition, a smaller shape can need more taps.
    std::optional<ShapeTrial> shortest;
    bool justBelow = false;  // the last guess was just below the shape enough
  };

  // A shape in thousandths, within 0..kMaxKaiserBeta.
  static std::int32_t Milli(double beta) {
    return static_cast<std::int32_t>(std::lround(std::clamp(beta, 0.0, kMaxKaiserBeta) * 1000));
  }

  // The shape the adjustable Kaiser window's shortest design takes, at most
  // maxCount taps, with its count at the edges (see KaiserShortest); empty
  // when none found attains the request.
  std::optional<ShapeTrial> TuneShape(std::int32_t maxCount) {
    const double a = request_.Attenuation;
    // Shape a dB of the side lobes' shortfall, from Kaiser's formula.
    const double slope = std::max(0.02, (KaiserBeta(a + 1) - KaiserBeta(a - 1)) / 2);
    Tuning tuning;
    std::int32_t shape = Milli(KaiserBeta(a));
    for (int step = 0; step < kMaxShapeSteps && !Stopped(); ++step) {
      const auto count = EdgeCount(shape, maxCount);
      if (!count) {
        // Even maxCount taps do not pass at the edges: a smaller shape may.
        const auto& failing = tuning.failing;
        if (shape == 0 || !failing || shape <= failing->milli + 1) break;
        shape = (failing->milli + shape) / 2;
        continue;
      }
      if (!TryShape(shape, *count, tuning)) break;
      const auto next = NextShape(tuning, shape, slope);
      if (!next || *next == shape) break;
      shape = *next;
    }
    return tuning.shortest;
  }

  // Analyses the design of shape milli / 1000 with its count at the edges,
  // and files it in tuning; false where its integers fail and its doubles
  // clear the request: a larger shape needs more taps and adds to the error.
  bool TryShape(std::int32_t shape, std::int32_t count, Tuning& tuning) {
    const double a = request_.Attenuation;
    const auto plan = PlanWith(request_, WindowKind::AdjustableKaiser, count, shape / 1000.0);
    const Measure measure =
        Analyse(WindowKind::AdjustableKaiser, count, KaiserTaps(count, shape), plan->beta);
    const ShapeTrial found{shape, measure.attainedDb.value_or(-HUGE_VAL) - a, count};
    if (measure.passes) {
      tuning.passing = found;
      const auto& shortest = tuning.shortest;
      if (!shortest || found.count < shortest->count ||
          (found.count == shortest->count && found.milli < shortest->milli)) {
        tuning.shortest = found;
      }
      return true;
    }
    if (DoublesClear(KaiserTaps(count, shape, false))) return false;
    tuning.failedBefore = tuning.failing;
    tuning.failing = found;
    return true;
  }

  // The next shape to try after shape, in thousandths, by steps on the side
  // lobes' shortfall of slope shape a dB; empty once the shapes too small
  // and enough are neighbours.
  static std::optional<std::int32_t> NextShape(Tuning& tuning, std::int32_t shape, double slope) {
    const auto& failing = tuning.failing;
    const auto& failedBefore = tuning.failedBefore;
    const auto& passing = tuning.passing;
    // dB of the side lobes a thousandth of shape: measured between two
    // shapes too small, or from Kaiser's formula.
    double dbPerMilli = 1 / (slope * 1000);
    if (failing && failedBefore && failing->milli != failedBefore->milli &&
        std::isfinite(failedBefore->marginDb)) {
      const double measured =
          (failing->marginDb - failedBefore->marginDb) / (failing->milli - failedBefore->milli);
      if (measured > 0) dbPerMilli = measured;
    }
    std::int32_t next = shape;
    if (failing && !std::isfinite(failing->marginDb)) {
      next = failing->milli + Milli(slope);
    } else if (failing) {
      // Up from the largest shape too small by its shortfall.
      next = failing->milli + static_cast<std::int32_t>(std::ceil(-failing->marginDb / dbPerMilli));
    } else {
      // Down from a shape enough, by half a dB's worth.
      next = passing->milli - std::max<std::int32_t>(1, Milli(slope * 0.5));
    }
    if (passing && failing) {
      if (passing->milli - failing->milli <= 1) return std::nullopt;
      // A guess at or past the shape enough tries the one just below it,
      // and halves the two the next time: near 21 dB the side lobes hardly
      // move with the shape, and the slope says little.
      const bool past = next >= passing->milli;
      if (next <= failing->milli || (past && tuning.justBelow)) {
        next = failing->milli + (passing->milli - failing->milli) / 2;
      } else if (past) {
        next = passing->milli - 1;
      }
      tuning.justBelow = next == passing->milli - 1;
    }
    return std::clamp(next, 0, Milli(kMaxKaiserBeta));
  }

  // Looks below the tuned count for a shorter design, and takes it with its
  // shape. A short filter's figure ripples with N and with the shape, and
  // where the stop band is narrow beside the transition, a larger shape can
  // need fewer taps: the counts below are tried with the shapes near the
  // formula's, the shape of the last count that passed first. The shortest
  // count found takes the shape that attains the most there.
  void ScanBelow(std::int32_t& count, std::int32_t& shape) {
    std::int32_t shortest = count;
    std::int32_t near = shape;
    std::int32_t step = 2;
    int misses = 0;
    std::map<std::int32_t, std::optional<std::int32_t>> scanned;  // by count
    const auto scan = [&](std::int32_t n) {
      auto [known, added] = scanned.try_emplace(n);
      if (added) known->second = ScanShapes(n, near);
      return known->second;
    };
    for (std::int32_t n = count - 2; n >= 1 && misses < kScanMisses && !Stopped();) {
      if (const auto found = scan(n)) {
        shortest = n;
        near = *found;
        misses = 0;
        step *= 2;
      } else if (step > 2) {
        step = 2;  // back to the neighbours of the shortest found
      } else {
        ++misses;
        n -= 2;
        continue;
      }
      n = shortest > step ? shortest - step : 1;
      if (n == shortest) break;
    }
    if (shortest != count && !Stopped()) {
      count = shortest;
      shape = ScanShapes(count).value_or(near);
    }
  }

  // The adjustable Kaiser designs of one shape as EdgeCount measures them:
  // by how far they are from passing at their stop-band edges, dB.
  class EdgeProbe final : public detail::CrossingProbe {
   public:
    // firstStep: the first gallop's step, a part of the count, until the
    // edges' slope is known.
    EdgeProbe(Measurements& measurements, std::int32_t milli, double firstStep)
        : measurements_(measurements), milli_(milli), firstStep_(firstStep) {}

    bool Passes(std::int32_t count) override {
      ++measurements_.ruledOutAtEdges_;
      measurements_.NextPart(kEdgesShare);
      const double shortfall = measurements_.EdgeShortfall(measurements_.KaiserTaps(count, milli_));
      shortfalls_[count] = shortfall;
      return shortfall <= 0;
    }

    std::optional<double> Interpolate(std::int32_t low, std::int32_t high) override {
      const double lowShort = shortfalls_.at(low);
      const double highShort = shortfalls_.at(high);
      if (!(lowShort > highShort)) return std::nullopt;
      return low + (high - low) * lowShort / (lowShort - highShort);
    }

    // As far as the slope of the last shape's edges says the crossing is,
    // and a little past it, or before it is known, a part of the count.
    std::int32_t FirstStep(std::int32_t count) override {
      double by = count * firstStep_;
      if (measurements_.edgeSlope_ > 0) {
        by =
            std::min<double>(kMaxAnalysedCount,
                             std::fabs(shortfalls_.at(count)) / measurements_.edgeSlope_ * 1.1 + 2);
      }
      return detail::EvenStep(by);
    }

    bool Stopped() const override { return measurements_.Stopped(); }

    void Narrowed(std::int32_t low, std::int32_t high) override {
      const double lowShort = shortfalls_.at(low);
      const double highShort = shortfalls_.at(high);
      if (lowShort > highShort) measurements_.edgeSlope_ = (lowShort - highShort) / (high - low);
    }

   private:
    Measurements& measurements_;
    std::int32_t milli_;
    double firstStep_;
    std::map<std::int32_t, double> shortfalls_;  // the last measured, by count
  };

  // The fewest odd taps, at most maxCount, whose adjustable Kaiser design of
  // shape milli / 1000 passes at its stop-band edges; empty when maxCount
  // taps do not. The edges' shortfall falls with N, with a ripple for short
  // filters (up to kRippleCount taps), below whose crossing a few counts are
  // looked at too.
  std::optional<std::int32_t> EdgeCount(std::int32_t milli, std::int32_t maxCount) {
    // The count a shape needs moves little with the shape: the counts of the
    // shapes looked at already, drawn through, tell where to start and how
    // small a first step to take.
    double start = 0;
    double firstStep = kFirstStep;
    if (edgeCounts_.size() >= 2) {
      const auto nearest = [&](auto skip) {
        return std::min_element(edgeCounts_.begin(), edgeCounts_.end(), [&](auto& x, auto& y) {
          if (x.first == skip) return false;
          if (y.first == skip) return true;
          return std::abs(x.first - milli) < std::abs(y.first - milli);
        });
      };
      const auto one = nearest(-1);
      const auto two = nearest(one->first);
      start = one->second + static_cast<double>(two->second - one->second) * (milli - one->first) /
                                (two->first - one->first);
      firstStep = kNearStep;
    } else if (edgeCounts_.size() == 1) {
      start = edgeCounts_.begin()->second;
      firstStep = kNearStep;
    } else if (const auto formula = KaiserCount(request_.Attenuation, request_.Df, request_.Fs)) {
      start = *formula;
    } else {
      start = maxCount;
    }
    EdgeProbe probe(*this, milli, firstStep);
    const auto count = detail::FirstCrossing(
        probe, OddWithin(start, maxCount), maxCount,
        {.upToCount = kRippleCount, .found = detail::BelowCrossing::Continue});
    if (count) edgeCounts_[milli] = *count;
    return count;
  }

  // Whether the doubles h of a design whose integers fail attain the request
  // by kFloorMarginDb more (see BelowFloor).
  bool DoublesClear(const std::vector<double>& h) {
    if (!integers_ || !measurable_ || Stopped()) return false;
    if (h.empty() || detail::AllPrintAsZero(h)) return false;
    const auto count = static_cast<std::int32_t>(h.size());
    const double goal = request_.Attenuation + kFloorMarginDb;
    const double fsHz = request_.Fs;
    if (-MagnitudeDb(detail::WorstAtStopEdges(bands_, h, fsHz)) < goal) return false;
    ++analysed_;
    const ProgressPart part = NextPart(kAnalysisShare);
    const std::int64_t fftLength = detail::FftLength(count, 0);
    Spend(fftLength);
    const std::span<const double> grid = transform_.Magnitudes(h, fftLength, part.Sub(0, 0.85));
    if (grid.empty()) return false;
    const auto worstStop =
        detail::WorstOverBands(bands_, BandRole::Stop, h, fsHz, grid,
                               fsHz / static_cast<double>(fftLength), part.Sub(0.85, 1));
    return !Stopped() && worstStop && -MagnitudeDb(*worstStop) >= goal;
  }

  // Takes units of work from the budget: a tap designed, a point of a grid
  // transform.
  void Spend(std::int64_t units) {
    if (budget_ != nullptr) *budget_ -= units;
  }

  // Measures the design; one that a stop cut short fails, with no figure.
  Measure MeasureNow(WindowKind window, std::int32_t count, bool figure) {
    constexpr Measure kNoFigure{false, -HUGE_VAL};
    if (!measurable_ || Stopped() || !PlanWith(request_, window, count)) return kNoFigure;
    std::vector<double> h;
    const ProgressPart edgesPart = NextPart(kEdgesShare);
    if (ruledOut_.window == window && ruledOut_.count == count) {
      h = std::move(ruledOut_.h);
      ruledOut_.count = 0;
    } else {
      Spend(count);
      h = DesignCoefficients(request_, *Plan(window, count), edgesPart);
      Realise(h);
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
    return Analyse(window, count, h,
                   window == WindowKind::AdjustableKaiser ? Plan(window, count)->beta : 0);
  }

  // The full measure of the design with taps h (of the window with count
  // taps and shape beta), its grid kept when it passes.
  Measure Analyse(WindowKind window, std::int32_t count, const std::vector<double>& h,
                  double beta = 0) {
    constexpr Measure kNoFigure{false, -HUGE_VAL};
    if (!measurable_ || h.empty() || detail::AllPrintAsZero(h)) return kNoFigure;
    ++analysed_;
    const ProgressPart part = NextPart(kAnalysisShare);
    const double fsHz = request_.Fs;
    const std::int64_t fftLength = detail::FftLength(count, 0);
    Spend(fftLength);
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
      kept_->beta = beta;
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
  std::optional<double> fixedBeta_;
  std::optional<IntegerWord> integers_;
  std::int64_t* budget_;
  std::map<std::int32_t, double> betas_;  // the adjustable Kaiser's shape by count
  // The fewest taps passing at the edges (EdgeCount) by shape, thousandths,
  // and how fast the edges' shortfall fell with N there, dB a tap (0 until
  // known).
  std::map<std::int32_t, std::int32_t> edgeCounts_;
  double edgeSlope_ = 0;
  // The ideal impulse response by distance from the centre, whatever N.
  std::vector<double> ideal_;
  detail::GridTransform transform_;
  std::map<std::pair<WindowKind, std::int32_t>, Measure> measured_;
  std::optional<Kept> kept_;
  RuledOut ruledOut_;
  std::int32_t analysed_ = 0;
  std::int32_t ruledOutAtEdges_ = 0;
};

// The designs of one window as the search measures them: by their attained
// attenuation (see AnalyseDesign), worked out only where the narrowing
// interpolates on it.
class WindowSearch final : public detail::CrossingProbe {
 public:
  WindowSearch(const DesignRequest& request, WindowKind window, Measurements& measurements)
      : request_(request), window_(window), measurements_(measurements) {}

  // The fewest coefficients, at most maxCount (odd), with which the window
  // attains the request: N passes, N - 2 does not (or N is 1), and neither do
  // the kLookBelow lengths below that. Empty when it fails at maxCount.
  std::optional<std::int32_t> Shortest(std::int32_t maxCount) {
    const auto formula = window_ == WindowKind::AdjustableKaiser
                             ? KaiserCount(request_.Attenuation, request_.Df, request_.Fs)
                             : CoefficientCount(window_, request_.Df, request_.Fs);
    return detail::FirstCrossing(*this, OddWithin(formula ? *formula : maxCount, maxCount),
                                 maxCount);
  }

  bool Passes(std::int32_t count) override { return measurements_.Passes(window_, count); }

  std::optional<double> Interpolate(std::int32_t low, std::int32_t high) override {
    const double lowDb = measurements_.AttainedDb(window_, low);
    const double highDb = measurements_.AttainedDb(window_, high);
    if (!std::isfinite(lowDb) || !(highDb > lowDb)) return std::nullopt;
    return low + (high - low) * (request_.Attenuation - lowDb) / (highDb - lowDb);
  }

  std::int32_t FirstStep(std::int32_t count) override {
    return detail::EvenStep(count * kFirstStep);
  }

  bool Stopped() const override { return measurements_.Stopped(); }

  bool PastFloor(std::int32_t count) override { return measurements_.BelowFloor(window_, count); }

 private:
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
MeetResult Search(const DesignRequest& request, std::int32_t maxCount, const MeetChoice& choice,
                  Measurements& measurements) {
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

  // A window of the caller's choice is the only candidate. Otherwise the
  // adjustable Kaiser window is searched first, as it mostly wins; then the
  // window the table chooses for A, or the last of the table when A lies
  // above its bounds, then the windows above it, each of which must be
  // shorter to win, and those below it down to the chosen one, each of which
  // wins on equal N. Every window of the table wins over the adjustable
  // Kaiser window on equal N: it needs no shape.
  std::vector<WindowKind> order;
  if (choice.window) {
    order.push_back(*choice.window);
  } else {
    order.push_back(WindowKind::AdjustableKaiser);
    const WindowKind chosen = ChooseWindow(request.Attenuation);
    const WindowKind first =
        request.Attenuation > kWindows.back().maxAttenuationDb ? WindowKind::Kaiser : chosen;
    order.push_back(first);
    for (int w = static_cast<int>(first) + 1; w <= static_cast<int>(WindowKind::Kaiser); ++w) {
      order.push_back(static_cast<WindowKind>(w));
    }
    for (int w = static_cast<int>(first) - 1; w >= static_cast<int>(chosen); --w) {
      order.push_back(static_cast<WindowKind>(w));
    }
  }
  std::optional<std::int32_t> best;
  WindowKind bestWindow = order.front();
  const auto rank = [](WindowKind window) {
    // The adjustable Kaiser window ranks after the whole table.
    return window == WindowKind::AdjustableKaiser ? static_cast<int>(WindowKind::Kaiser) + 1
                                                  : static_cast<int>(window);
  };
  for (const WindowKind window : order) {
    std::int32_t limit = maxCount;
    if (best) limit = rank(window) > rank(bestWindow) ? *best - 2 : *best;
    if (limit < 1 || measurements.Stopped()) continue;
    const auto count = window == WindowKind::AdjustableKaiser && !choice.beta
                           ? measurements.KaiserShortest(limit)
                           : WindowSearch(request, window, measurements).Shortest(limit);
    MeetTrial& trial = result.trail.emplace_back(MeetTrial{window, limit, count});
    if (count) {
      best = count;
      bestWindow = window;
      if (const auto plan = measurements.Plan(window, *count)) trial.beta = plan->beta;
    }
  }
  if (!best || measurements.Stopped()) return result;  // TooLong
  result.outcome = MeetOutcome::Met;
  result.plan = *measurements.Plan(bestWindow, *best);
  result.analysis = measurements.Analysis(bestWindow, *best);
  if (choice.integers) {
    result.word =
        ChooseWordFor(request, result.plan, choice.integers->bits, choice.integers->scaling);
  }
  return result;
}

// ShortestPassingDesign with the work of its measurements taken from budget
// (null for none): Stopped, too, once the budget is spent.
MeetResult SearchWithin(const DesignRequest& request, std::int32_t maxCount, ProgressPart progress,
                        const MeetChoice& choice, std::int64_t* budget) {
  Measurements measurements(
      request, progress, choice.window == WindowKind::AdjustableKaiser ? choice.beta : std::nullopt,
      choice.integers, budget);
  MeetResult result = Search(request, maxCount, choice, measurements);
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

// The work FewestBitsToMeet spends on its searches (see Measurements::Spend)
// before it estimates instead: 8 million points of grid transforms and taps,
// a second or so; four analyses of a quarter of a million taps, or a few
// hundred of a thousand. Searches for designs of a thousand or two taps end
// within it; one for designs of a quarter of a million takes tens of seconds.
constexpr std::int64_t kWordSearchWork = std::int64_t{1} << 23;
// Gallop steps past the first passing length of the estimate, at most.
constexpr int kMarginSteps = 3;

// The fewest bits above low, and below found.bits, with which a design of a
// candidate window attains the request in integers: each window's length
// is galloped up to from its formula's N in doubles, as the search brackets,
// and not narrowed, to the first that passes and on to one that clears the
// request by kFloorMarginDb; the word lengths are bisected on each, measured
// at the stop-band edges first. found holds the bits known to do (past
// kMaxWordBits if none) and their design, and takes the fewer bits and their
// design; the designs analysed are added to it. False when stopped.
bool EstimateBits(const DesignRequest& request, std::int32_t maxCount, std::int32_t low,
                  ProgressPart progress, const MeetChoice& choice, BitsToMeet& found) {
  std::vector<WindowKind> windows;
  if (choice.window) {
    windows.push_back(*choice.window);
  } else {
    windows.push_back(WindowKind::AdjustableKaiser);
    const WindowKind chosen = ChooseWindow(request.Attenuation);
    for (int w = static_cast<int>(chosen); w <= static_cast<int>(WindowKind::Kaiser); ++w) {
      windows.push_back(static_cast<WindowKind>(w));
    }
  }
  maxCount = std::clamp(maxCount, 1, kMaxAnalysedCount);
  if (maxCount % 2 == 0) --maxCount;
  // The adjustable Kaiser window with the caller's shape, or the formula's.
  const double beta = choice.beta.value_or(KaiserBeta(request.Attenuation));
  for (std::size_t w = 0; w < windows.size() && !progress.StopRequested(); ++w) {
    const auto whole = static_cast<double>(windows.size());
    const ProgressPart part =
        progress.Sub(static_cast<double>(w) / whole, static_cast<double>(w + 1) / whole);
    const WindowKind window = windows[w];
    Measurements doubles(request, part.Sub(0, 0.5), beta);
    const auto formula = window == WindowKind::AdjustableKaiser
                             ? KaiserCount(request.Attenuation, request.Df, request.Fs)
                             : CoefficientCount(window, request.Df, request.Fs);
    std::int32_t count = OddWithin(formula ? *formula : maxCount, maxCount);
    std::int32_t step = detail::EvenStep(count * kFirstStep);
    while (!doubles.Passes(window, count) && count < maxCount && !doubles.Stopped()) {
      count = count < maxCount - step ? count + step : maxCount;
      step = std::min(2 * step, kMaxAnalysedCount);
    }
    if (!doubles.Passes(window, count)) {
      found.analysed += doubles.Analysed();
      continue;
    }
    // The first length that passes can pass by a hair, which any word's
    // error takes away: the gallop goes on, a few steps at most, to one
    // that clears the request by kFloorMarginDb, and both are tried.
    std::vector<std::int32_t> counts{count};
    for (int more = 0; more < kMarginSteps && count < maxCount && !doubles.Stopped() &&
                       doubles.AttainedDb(window, count) < request.Attenuation + kFloorMarginDb;
         ++more) {
      count = count < maxCount - step ? count + step : maxCount;
      step = std::min(2 * step, kMaxAnalysedCount);
      counts.push_back(count);
    }
    found.analysed += doubles.Analysed();
    // One transform for every word: their grids are of a few million points.
    Measurements integers(request, part, beta, choice.integers);
    for (std::size_t c = 0; c < counts.size(); ++c) {
      const std::int32_t tried = counts[c];
      // At most six words each, from kMinWordBits - 1 to kMaxWordBits + 1.
      const double share = 0.5 / static_cast<double>(counts.size()) / 6;
      const double from = 0.5 + 6 * share * static_cast<double>(c);
      std::int32_t fails = low;
      std::int32_t attains = found.bits;
      for (int word = 0; attains - fails > 1 && !progress.StopRequested(); ++word) {
        const std::int32_t bits = fails + (attains - fails) / 2;
        integers.UseWord({bits, choice.integers->scaling},
                         part.Sub(from + share * word, from + share * (word + 1)));
        (integers.Passes(window, tried) ? attains : fails) = bits;
      }
      if (progress.StopRequested()) return false;
      if (attains < found.bits) {
        found.bits = attains;
        found.plan = *doubles.Plan(window, tried);
      }
    }
    found.analysed += integers.Analysed();
  }
  return !progress.StopRequested();
}

}  // namespace

MeetResult ShortestPassingDesign(const DesignRequest& request, std::int32_t maxCount,
                                 ProgressPart progress, const MeetChoice& choice) {
  return SearchWithin(request, maxCount, progress, choice, nullptr);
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

std::optional<BitsToMeet> FewestBitsToMeet(const DesignRequest& request, std::int32_t maxCount,
                                           ProgressPart progress, const MeetChoice& choice) {
  if (!choice.integers) return std::nullopt;
  std::int32_t low = std::clamp(choice.integers->bits, kMinWordBits - 1, kMaxWordBits);  // fails
  std::int32_t high = kMaxWordBits;  // met, once tried
  if (low >= high) return std::nullopt;
  // At most six searches: kMaxWordBits, then halving; the estimate, if the
  // searches spend their work, takes the last part of the progress.
  constexpr int kSearches = 6;
  constexpr double kSearchesShare = 0.7;
  int searches = 0;
  std::int64_t budget = kWordSearchWork;
  bool overBudget = false;
  // high with the design its search found, once it is met.
  BitsToMeet found;
  found.bits = kMaxWordBits + 1;
  const auto meets = [&](std::int32_t bits) {
    MeetChoice tried = choice;
    tried.integers->bits = bits;
    const ProgressPart part = progress.Sub(kSearchesShare * searches / kSearches,
                                           kSearchesShare * (searches + 1) / kSearches);
    ++searches;
    const MeetResult met = SearchWithin(request, maxCount, part, tried, &budget);
    found.analysed += met.analysed;
    overBudget = budget < 0 && !progress.StopRequested();
    if (met.outcome != MeetOutcome::Met) return false;
    found.bits = bits;
    found.plan = met.plan;
    return true;
  };
  if (meets(high)) {
    while (high - low > 1 && !progress.StopRequested()) {
      const std::int32_t middle = low + (high - low) / 2;
      const bool met = meets(middle);
      if (overBudget) break;  // middle is not known to fail
      (met ? high : low) = middle;
    }
  }
  if (progress.StopRequested()) return std::nullopt;
  if (overBudget) {
    // The designs are too long to search each word length: the bits of a
    // passing design, more than low, which the searches found too few, and
    // fewer than high if they found that many enough.
    found.estimate = true;
    if (!EstimateBits(request, maxCount, low, progress.Sub(kSearchesShare, 1), choice, found)) {
      return std::nullopt;
    }
  }
  if (found.bits > kMaxWordBits) return std::nullopt;
  progress.Set(1);
  return found;
}

std::string IntegersRefusal(std::int32_t bits, std::optional<BitsToMeet> needed) {
  std::string text = "S " + std::to_string(bits) + " " +
                     std::string(BosnianCountNoun(bits, "bitom", "bita", "bita")) +
                     " traženo slabljenje nije dostižno";
  if (needed && needed->estimate) {
    return text + "; dostižno je sa " + std::to_string(needed->bits) + " " +
           std::string(BosnianCountNoun(needed->bits, "bitom", "bita", "bita")) +
           ", a možda i s manje.";
  }
  if (needed) {
    return text + "; potrebno je najmanje " + std::to_string(needed->bits) + " " +
           std::string(BosnianCountNoun(needed->bits, "bit", "bita", "bita")) + ".";
  }
  return text + ", a ni sa " + std::to_string(kMaxWordBits) + " bita.";
}

}  // namespace korvena
