// Where the book packaging run's progress bar stands: the run's own steps (2 to 5 of 5) weighted
// against the average completion of the QLML export tasks.
#pragma once

#include "host/Types.h"

namespace package {

// Weights in percent: (50, 50) while QLML exports run beside the run's steps, else (0, 100).
struct ProgressWeights {
  uint32 exportWeight = 0;
  uint32 restWeight = 100;
};

// The bar's position (0 to 99) for `step` of 5 with the tasks' average completion (0.0 to 1.0, as
// the host reports it; values outside are clamped); -1 when the fraction reaches the end, which the
// bar is never moved to (the run closes it).
int32 BookProgressPosition(const ProgressWeights& weights, int32 step, double averageCompletion);

}  // namespace package
