// Coefficient evaluation with the per-design constants worked out once.
// Coefficient() is defined through this class, so the report and a single
// call give bit-identical values.
#pragma once

#include <cstdint>

#include "korvena/engine.h"

namespace korvena::detail {

class CoefficientGenerator {
 public:
  CoefficientGenerator(FilterKind kind, WindowKind window, std::int32_t n, double fc1, double fc2);

  // The coefficient at distance d from the centre.
  double operator()(std::int32_t d) const { return Ideal(d) * Window(d); }

 private:
  double Ideal(std::int32_t d) const;
  double Window(std::int32_t d) const;

  FilterKind kind_;
  WindowKind window_;
  std::int32_t n_;
  double fc1_;
  double fc2_;
  double kaiserNorm_ = 1;  // BesselI0(kKaiserBeta), Kaiser only
};

}  // namespace korvena::detail
