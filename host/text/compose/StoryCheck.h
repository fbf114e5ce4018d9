// Refuses composer input that could not be composed soundly: attribute runs that leave gaps or
// overlap, numbers out of range or not finite, objects out of order, frames of impossible sizes.
#pragma once

#include <string>
#include <vector>

#include "text/compose/Composer.h"

namespace hosttext {

// Limits of what the composer takes; beyond them input is refused, not clamped.
inline constexpr TextIndex kMaxStoryLength = TextIndex(1) << 28;  // UTF-16 code units
inline constexpr double kMinPointSize = 0.1;
inline constexpr double kMaxPointSize = 1296.0;
inline constexpr double kMinScale = 0.01;
inline constexpr double kMaxScale = 10.0;
inline constexpr double kMaxTracking = 10000.0;  // thousandths of an em, either way
inline constexpr double kMaxDistance = 1.0e6;    // points: indents, shifts, frame sizes
inline constexpr int32 kMaxColumns = 216;
inline constexpr int32 kMaxSplitColumns = 40;
inline constexpr double kMaxWordSpacingLimit = 10.0;
inline constexpr double kMaxGlyphScaleLimit = 2.0;
inline constexpr size_t kMaxTableRows = 100000;
inline constexpr size_t kMaxFrames = 1000000;

// Empty when the input is sound; else one message naming the place and the fault, e.g.
// "characterRuns[2]: starts at 10, where the run before ends at 12".
std::string CheckStory(const StoryInput& story);
std::string CheckFrames(const std::vector<FrameSpec>& frames);

}  // namespace hosttext
