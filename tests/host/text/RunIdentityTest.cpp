// A composed run is named the same way whichever path reaches it: from its story index (the story
// thread that holds it, that thread's parcel list, the parcel at the index) or from its parcel (the
// holder's parcels, their lines and runs). The words are those of a wax-run identifier.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "TextTestSupport.h"
#include "host/IParcelList.h"
#include "host/IParcelListHolder.h"
#include "host/IStoryThread.h"
#include "host/ITextModel.h"
#include "host/IWaxIterator.h"
#include "host/IWaxLine.h"
#include "host/IWaxRun.h"
#include "host/IWaxRunValue.h"
#include "host/IWaxStrand.h"

namespace texttest {
namespace {

using Words = std::array<uint32, 8>;  // story, owner, key, holder, parcel, offset, length, value

uint32 ValueOf(IQRUnknown* run) {
  InterfacePtr<IWaxRunValue> v(run, kWaxRunValueIID);
  return v ? v->GetValue() : 0;
}

class RunIdentityTest : public TextDocumentTest {
 protected:
  // The words as the object-model utilities make them from a story index.
  Words FromIndex(UID story, int32 index, int32 length, uint32 value) {
    Words w{story.Get(), 0, 0, 0, 0, 0, uint32(length), value};
    InterfacePtr<ITextModel> model = At<ITextModel>(story);
    InterfacePtr<IStoryThread> thread(model->QueryStoryThread(index));
    if (!thread) return w;
    w[1] = thread->GetOwnerUID().Get(), w[2] = thread->GetKey(), w[3] = thread->GetParcelListHolderUID().Get();
    InterfacePtr<IQRUnknown> holder(thread->QueryParcelListHolder(kParcelListIID));
    InterfacePtr<IParcelList> list(holder, kParcelListIID);
    if (!list) return w;
    const ParcelKey key = list->GetParcelKeyAt(index);
    w[4] = key.Get();
    w[5] = uint32(index - list->GetParcelFirstIndex(key));
    return w;
  }

  // Every run of every parcel of `holder`, as parcel expansion names them, each checked against
  // the words made from its index. Answers the number of runs seen.
  int32 CheckHolder(UID holder) {
    InterfacePtr<IParcelListHolder> parcels = At<IParcelListHolder>(holder);
    InterfacePtr<IParcelList> list = At<IParcelList>(holder);
    if (!parcels || !list) return 0;
    const UID story = list->GetStoryRef().GetUID();
    InterfacePtr<IStoryThread> thread(list->QueryStoryThread());
    InterfacePtr<ITextModel> model = At<ITextModel>(story);
    InterfacePtr<IQRUnknown> strand(model->QueryWaxStrand());
    InterfacePtr<IWaxStrand> wax(strand, kWaxStrandIID);
    int32 seen = 0;
    for (int32 p = 0; p < parcels->GetParcelCount(); ++p) {
      const ParcelKey key = parcels->GetNthParcelKey(p);
      const int32 first = list->GetParcelFirstIndex(key), end = first + list->GetParcelTextSpan(key);
      std::unique_ptr<IWaxIterator> it(wax->NewWaxIterator());
      for (IWaxLine* line = it->GetFirstWaxLine(first); line && line->GetFirstIndex() < end; line = it->GetNextWaxLine()) {
        for (int32 r = 0; r < line->GetRunCount(); ++r) {
          InterfacePtr<IWaxRun> run(static_cast<IWaxRun*>(line->QueryRun(r)));
          const Words expanded{story.Get(), thread->GetOwnerUID().Get(), thread->GetKey(), holder.Get(), key.Get(),
                               uint32(line->GetRunFirstIndex(r) - first), uint32(run->GetLength()), ValueOf(run)};
          EXPECT_EQ(FromIndex(story, run->GetFirstIndex(), run->GetLength(), ValueOf(run)), expanded)
              << "run at " << run->GetFirstIndex() << " of parcel " << p << " of holder " << holder.Get();
          // The run's own account of where it lies agrees too.
          EXPECT_EQ(run->GetParcelKey(), key);
          InterfacePtr<IStoryThread> own(run->QueryStoryThread());
          EXPECT_EQ(own->GetOwnerUID(), thread->GetOwnerUID());
          ++seen;
        }
      }
    }
    return seen;
  }
};

TEST_F(RunIdentityTest, StoryFootnoteAndCellRunsAgree) {
  // The main story's own runs (two frames, three columns), its footnote's and one cell's.
  OpenFixture("story.qdoc");
  EXPECT_GT(CheckHolder(UID(100)), 10);
  EXPECT_GT(CheckHolder(UID(101)), 0);
  InterfacePtr<IStoryThread> cell(At<ITextModel>(UID(100))->QueryStoryThread(
      At<ITextModel>(UID(100))->FindStoryThreadStart(UID(102), 3)));
  ASSERT_TRUE(cell);
  EXPECT_GT(CheckHolder(cell->GetParcelListHolderUID()), 0);
}

}  // namespace
}  // namespace texttest
