// Window choice, number of coefficients and normalised cut-offs.
#include "korvena/design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvena {

namespace {

// The row of a kind or a window in its table, or null for an unknown one.
const FilterKindInfo* RowOf(FilterKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < kFilterKinds.size() ? &kFilterKinds[index] : nullptr;
}
// The adjustable Kaiser window has no row of its own: it is named and
// labelled as the table's Kaiser.
const WindowInfo* RowOf(WindowKind window) {
  if (window == WindowKind::AdjustableKaiser) window = WindowKind::Kaiser;
  const auto index = static_cast<std::size_t>(window);
  return index < kWindows.size() ? &kWindows[index] : nullptr;
}

}  // namespace

std::string_view FilterLabel(FilterKind kind) {
  const FilterKindInfo* row = RowOf(kind);
  return row ? row->label : std::string_view();
}

std::string_view FilterName(FilterKind kind) {
  const FilterKindInfo* row = RowOf(kind);
  return row ? row->name : std::string_view();
}

std::optional<FilterKind> FilterKindNamed(std::string_view name) {
  for (std::size_t i = 0; i < kFilterKinds.size(); ++i) {
    if (name == kFilterKinds[i].name) return static_cast<FilterKind>(i);
  }
  return std::nullopt;
}

std::string_view WindowLabel(WindowKind window) {
  const WindowInfo* row = RowOf(window);
  return row ? row->label : std::string_view();
}

std::string_view WindowName(WindowKind window) {
  const WindowInfo* row = RowOf(window);
  return row ? row->name : std::string_view();
}

std::optional<WindowKind> WindowNamed(std::string_view name) {
  if (name == WindowName(WindowKind::AdjustableKaiser)) return WindowKind::AdjustableKaiser;
  for (std::size_t i = 0; i < static_cast<std::size_t>(WindowKind::Kaiser); ++i) {
    if (name == kWindows[i].name) return static_cast<WindowKind>(i);
  }
  return std::nullopt;
}

WindowKind ChooseWindow(std::int32_t attenuationDb) {
  // Rectangular unless the attenuation falls in (previous bound, bound] of a
  // later window; above the last bound it stays rectangular.
  WindowKind chosen = WindowKind::Rectangular;
  for (std::size_t i = 1; i < kWindows.size(); ++i) {
    if (attenuationDb > kWindows[i - 1].maxAttenuationDb &&
        attenuationDb <= kWindows[i].maxAttenuationDb) {
      chosen = static_cast<WindowKind>(i);
    }
  }
  return chosen;
}

std::optional<std::int32_t> CoefficientCount(WindowKind window, std::int32_t dfHz,
                                             std::int32_t fsHz) {
  const auto index = static_cast<std::size_t>(window);
  if (index >= kWindows.size() || fsHz == 0 || dfHz == 0) return std::nullopt;
  // r is divided in extended precision and stored as a double; D / r + 1 is
  // kept in extended precision up to the truncation. With Df 100 and Fs 1000
  // this gives 9 for the rectangular window where doubles would give 10.
  const double r = static_cast<double>(static_cast<long double>(dfHz) / fsHz);
  const long double count = static_cast<long double>(kWindows[index].transitionFactor) / r + 1.0L;
  if (!(count >= 1.0L && count < 2147483648.0L)) return std::nullopt;
  return static_cast<std::int32_t>(count);
}

double KaiserBeta(double attenuationDb) {
  const double a = attenuationDb;
  double beta = 0;
  if (a > 50) {
    beta = 0.1102 * (a - 8.7);
  } else if (a >= 21) {
    beta = 0.5842 * std::pow(a - 21, 0.4) + 0.07886 * (a - 21);
  }
  if (!(beta > 0)) return 0;
  return std::round(std::min(beta, kMaxKaiserBeta) * 1000) / 1000;
}

std::optional<std::int32_t> KaiserCount(std::int32_t attenuationDb, std::int32_t dfHz,
                                        std::int32_t fsHz) {
  if (fsHz <= 0 || dfHz <= 0) return std::nullopt;
  // N - 1 >= (A - 7.95) Fs / (2.285 2 pi Df), in extended precision.
  const long double span = (static_cast<long double>(attenuationDb) - 7.95L) * fsHz /
                           (2.285L * 2 * std::numbers::pi_v<long double> * dfHz);
  const long double count = std::max(0.0L, std::ceil(span)) + 1;
  if (!(count < 2147483647.0L)) return std::nullopt;
  auto n = static_cast<std::int32_t>(count);
  if (n % 2 == 0) ++n;
  return n;
}

std::optional<DesignPlan> PlanDesign(const DesignRequest& request, EvenCount even) {
  const WindowKind window = ChooseWindow(request.Attenuation);
  auto count = CoefficientCount(window, request.Df, request.Fs);
  if (!count) return std::nullopt;
  // The formula gives at most 2^31 - 1, which is odd: an even count has room
  // for one more.
  if (even == EvenCount::RaiseToOdd && *count % 2 == 0) ++*count;
  return PlanWith(request, window, *count);
}

std::optional<DesignPlan> PlanWith(const DesignRequest& request, WindowKind window,
                                   std::int32_t count, double beta) {
  if (request.Fs == 0) return std::nullopt;
  DesignPlan plan;
  plan.window = window;
  plan.count = count;
  if (window == WindowKind::AdjustableKaiser && beta > 0) {
    plan.beta = std::min(beta, kMaxKaiserBeta);
  }
  // Each cut-off sits in the middle of its transition band; numerators and
  // quotients are worked in extended precision, then stored as doubles.
  const long double fs = request.Fs;
  const long double halfDf = static_cast<long double>(request.Df) / 2;
  plan.fc1 = static_cast<double>(
      (IsBandKind(request.Kind) ? request.F1 - halfDf : request.F1 + halfDf) / fs);
  plan.fc2 = static_cast<double>((request.F2 + halfDf) / fs);
  return plan;
}

std::optional<DesignPlan> PlanKaiser(const DesignRequest& request, std::optional<double> beta) {
  const auto count = KaiserCount(request.Attenuation, request.Df, request.Fs);
  if (!count) return std::nullopt;
  return PlanWith(request, WindowKind::AdjustableKaiser, *count,
                  beta ? *beta : KaiserBeta(request.Attenuation));
}

double LargestTap(const DesignRequest& request, const DesignPlan& plan) {
  const CoefficientGenerator coefficient(request.Kind, plan);
  double largest = 0;
  // Symmetric: the first half and the centre hold every value.
  for (std::int32_t k = 0; k <= (plan.count - 1) / 2; ++k) {
    largest = std::max(largest, std::fabs(coefficient.At(k)));
  }
  return largest;
}

WordFormat ChooseWordFor(const DesignRequest& request, const DesignPlan& plan, std::int32_t bits,
                         Scaling scaling) {
  return ChooseWord(bits, scaling, scaling == Scaling::None ? 0.0 : LargestTap(request, plan));
}

}  // namespace korvena
