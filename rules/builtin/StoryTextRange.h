// The part of a composed run that the story text rules examine.
#pragma once

#include "host/Types.h"

class IPreflightTextRangeInfo;
class ITextModel;

namespace preflight::builtin {

// [start, end) of the run, within the thread that holds its start; a run that ends where that
// thread ends is examined without its last character (the thread's closing paragraph end).
struct RunExtent {
  int32 start = 0;
  int32 end = 0;
};
RunExtent ExaminedExtent(const ITextModel* model, const IPreflightTextRangeInfo* run);
RunExtent ExaminedExtent(int32 start, int64 length, int32 threadStart, int32 threadEnd);

}  // namespace preflight::builtin
