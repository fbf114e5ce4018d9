// Tracked changes of stories, on the utilities boss.
#pragma once

#include <string>
#include <vector>

#include "host/IQRUnknown.h"
#include "host/UID.h"

struct TrackedChangeInfo {
  enum Kind : int32 { kInserted = 1, kDeleted = 2, kMovedFrom = 3, kMovedTo = 4 };
  int32 kind = kInserted;
  int32 start = 0;  // story indexes
  int32 length = 0;
  std::string author;
  int64 time = 0;   // seconds since 1970, UTC; 0 when unknown
};

class QUILL_HOST_API ITrackedChangeUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{42010};
  // True when the story (kStoryBoss) holds at least one tracked change.
  virtual bool16 HasTrackedChanges(const UIDRef& story) const = 0;
  // The story's tracked changes in text order.
  virtual void GetTrackedChanges(const UIDRef& story, std::vector<TrackedChangeInfo>* out) const = 0;
};
constexpr IID kTrackedChangeUtilsIID = ITrackedChangeUtils::kDefaultIID;
