/*
 * Turns a request and its options into a design plan, with the window either chosen from the
 * attenuation or named by the options.
 */
#include "korvena/design_options.h"

namespace korvena {

std::string_view ParityName(EvenCount parity) {
  return parity == EvenCount::Keep ? "keep-even" : "odd";
}

std::optional<DesignPlan> PlanFor(const DesignRequest& request, const DesignOptions& options) {
  // Only this branch reads the parity option.
  if (!options.window) return PlanDesign(request, options.parity);
  if (*options.window == WindowKind::AdjustableKaiser) return PlanKaiser(request, options.beta);
  auto count = CoefficientCount(*options.window, request.Df, request.Fs);
  if (!count) return std::nullopt;
  // The table's formula N for the window named, made odd.
  if (*count % 2 == 0) ++*count;
  return PlanWith(request, *options.window, *count);
}

}  // namespace korvena
