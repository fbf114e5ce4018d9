// The stories of one document whose composition may be pending: every story an edit, an undo or a
// change of one of its frames touched since it was last found composed. Asking whether composition is
// pending, and composing in idle time, then cost what the edits touched instead of a walk over every
// story of the document. Host-internal.
#pragma once

#include <set>
#include <unordered_map>
#include <vector>

#include "database/DataBase.h"
#include "host/UID.h"

namespace hosttext {

class PendingStories final : public hostdb::DataBase::ChangeObserver {
 public:
  // The tracker of the document database `db`, made on first use and kept by the database; nil when
  // `db` is not one of the host's databases or already has another observer.
  static PendingStories* Of(IDataBase* db);

  // The stories that may need composing, in UID order: every story of the document the first time,
  // and again after a change that may touch any story's frames (an object style, the document's
  // workspace with its root styles).
  std::vector<UID> Candidates();
  // The story was looked at: its frames are remembered, so that a change to one of them makes it a
  // candidate again, and it stops being one when it is not pending.
  void Checked(UID story, bool pending);

  void ObjectChanged(UID uid, ClassID cls) override;

 private:
  explicit PendingStories(IDataBase* db) : fDB(db) {}

  IDataBase* fDB;
  // Every story is a candidate (the first time, or after a change that may touch any).
  bool fAll = true;
  std::set<UID> fStories;
  // The story each text frame was last seen in. A frame that moved to another story may still name
  // its old one: that story is only looked at once more.
  std::unordered_map<UID, UID> fStoryOfFrame;
};

}  // namespace hosttext
