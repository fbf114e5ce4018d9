// The examined extent of a composed run.
#include "rules/builtin/StoryTextRange.h"

#include <algorithm>

#include "host/ITextModel.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"

namespace preflight::builtin {

// Sums start and length in 64 bits so that a huge length cannot overflow, limits the result to the
// thread, then drops the last character of a non-empty run that reaches the thread's end: start
// 10, length 5 in thread [0, 15) gives [10, 14).
RunExtent ExaminedExtent(int32 start, int64 length, int32 threadStart, int32 threadEnd) {
  RunExtent e;
  const int64 end = int64(start) + std::max<int64>(length, 0);
  RangeData range(start, int32(std::min<int64>(end, threadEnd)));
  range.ClipTo(RangeData(threadStart, threadEnd));
  e.start = range.Start();
  e.end = range.End();
  if (e.end == threadEnd && e.end > e.start) --e.end;
  return e;
}

RunExtent ExaminedExtent(const ITextModel* model, const IPreflightTextRangeInfo* run) {
  if (!model || !run) return {};
  const int32 start = run->GetStartIndex();
  const RangeData thread = model->GetStoryThreadRange(start);
  return ExaminedExtent(start, int64(run->GetLength()), thread.Start(), thread.End());
}

}  // namespace preflight::builtin
