// The book packaging run's progress arithmetic.
#include "package/BookPackageProgress.h"

#include <algorithm>

namespace package {
namespace {
constexpr int32 kSteps = 5;
constexpr double kEnd = 0.99999999;
}  // namespace

int32 BookProgressPosition(const ProgressWeights& weights, int32 step, double averageCompletion) {
  const double average = std::clamp(averageCompletion, 0.0, 1.0);
  const double fraction = double(weights.restWeight) * double(std::clamp(step, 0, kSteps)) / kSteps / 100.0 +
                          double(weights.exportWeight) * average / 100.0;
  if (!(fraction < kEnd)) return -1;
  // Truncated, but not below a whole percent that the arithmetic misses by a rounding error.
  return int32(fraction * 100.0 + 1e-9);
}

}  // namespace package
