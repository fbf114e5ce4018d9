// The book packaging run's bar: the run's steps weighted against the export tasks' average.
#include <gtest/gtest.h>

#include "package/BookPackageProgress.h"

namespace packagetest {
namespace {

TEST(BookPackageProgress, StepsAndTasksShareTheBarByTheirWeights) {
  // Table: weights, step, tasks' average -> position (-1: the end, never shown).
  const struct {
    package::ProgressWeights weights;
    int32 step;
    double average;
    int32 position;
  } cases[] = {
      {{50, 50}, 2, 0.0, 20}, {{50, 50}, 3, 0.0, 30}, {{50, 50}, 4, 0.0, 40}, {{50, 50}, 5, 0.0, 50},
      {{50, 50}, 5, 0.5, 75}, {{50, 50}, 4, 1.0, 90}, {{50, 50}, 5, 1.0, -1}, {{0, 100}, 2, 0.7, 40},
      {{0, 100}, 3, 0.0, 60}, {{0, 100}, 4, 0.0, 80}, {{0, 100}, 5, 0.0, -1}, {{50, 50}, 2, 7.0, 70},
  };
  for (const auto& c : cases)
    EXPECT_EQ(package::BookProgressPosition(c.weights, c.step, c.average), c.position)
        << c.weights.exportWeight << "/" << c.weights.restWeight << " step " << c.step << " average "
        << c.average;
}

}  // namespace
}  // namespace packagetest
