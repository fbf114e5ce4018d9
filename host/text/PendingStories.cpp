// The stories whose composition may be pending, kept from the document database's changes.
#include "text/PendingStories.h"

#include "document/DocumentData.h"
#include "host/DocumentIDs.h"
#include "host/HostIDs.h"
#include "host/TextIDs.h"
#include "text/StoryData.h"

namespace hosttext {

PendingStories* PendingStories::Of(IDataBase* db) {
  auto* host = dynamic_cast<hostdb::DataBase*>(db);
  if (!host) return nullptr;
  hostdb::DataBase::ChangeObserver* observer = host->GetChangeObserver();
  if (observer) return dynamic_cast<PendingStories*>(observer);
  auto made = std::unique_ptr<PendingStories>(new PendingStories(db));
  PendingStories* tracker = made.get();
  host->SetChangeObserver(std::move(made));
  return tracker;
}

std::vector<UID> PendingStories::Candidates() {
  if (fAll) {
    fAll = false;
    auto* d = hostdoc::PeekData<hostdoc::DocData>(fDB, fDB->GetRootUID(), hostdoc::kDocDataIID);
    if (d) fStories.insert(d->Read().stories.begin(), d->Read().stories.end());
  }
  return {fStories.begin(), fStories.end()};
}

void PendingStories::Checked(UID story, bool pending) {
  if (auto* d = hostdoc::PeekData<StoryData>(fDB, story, kStoryDataIID)) {
    for (UID frame : d->Read().frames) fStoryOfFrame[frame] = story;
  }
  if (!pending) fStories.erase(story);
}

void PendingStories::ObjectChanged(UID uid, ClassID cls) {
  if (fAll) return;
  // What a story's pending state reads: its own data (text, generation, frames), its frames' bounds
  // and settings, and the object styles those settings may come from.
  if (cls == kStoryBoss) {
    fStories.insert(uid);
  } else if (cls == kObjectStyleBoss || cls == kDocWorkspaceBoss) {
    fAll = true;
  } else if (const auto f = fStoryOfFrame.find(uid); f != fStoryOfFrame.end()) {
    fStories.insert(f->second);
  }
}

}  // namespace hosttext
