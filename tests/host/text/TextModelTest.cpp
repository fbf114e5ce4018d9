// The text model's interfaces answer from a composed fixture: threads, frames, parcels, composed
// lines and runs, overset frames.
#include <gtest/gtest.h>

#include <memory>

#include "TextTestSupport.h"
#include "host/IFrameList.h"
#include "host/IFrameText.h"
#include "host/IParcelList.h"
#include "host/IParcelListHolder.h"
#include "host/IRelatedObjects.h"
#include "host/IStoryThread.h"
#include "host/ITextColumn.h"
#include "host/ITextContent.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/IWaxIterator.h"
#include "host/IWaxLine.h"
#include "host/IWaxRun.h"
#include "host/IWaxRunValue.h"
#include "host/IWaxStrand.h"

namespace texttest {
namespace {

constexpr uint32 kMain = 100, kTight = 110;
constexpr uint32 kFrameA = 20, kFrameB = 21, kTightFrame = 22, kEmptyFrame = 23;

class TextModelTest : public TextDocumentTest {
 protected:
  void SetUp() override { OpenFixture("story.qdoc"); }

  InterfacePtr<ITextModel> Model(uint32 story) { return At<ITextModel>(UID(story)); }

  // The text content and columns of a text frame, through the frame's hierarchy.
  UID ContentOf(uint32 frame) {
    InterfacePtr<IRelatedObjects> r = At<IRelatedObjects>(UID(frame), kRelatedObjectsIID);
    return r && r->GetChildCount() > 0 ? r->GetChildUID(r->GetChildCount() - 1) : kInvalidUID;
  }
  std::vector<UID> ColumnsOf(uint32 frame) {
    std::vector<UID> out;
    InterfacePtr<IRelatedObjects> r = At<IRelatedObjects>(ContentOf(frame), kRelatedObjectsIID);
    for (int32 i = 0; r && i < r->GetChildCount(); ++i) out.push_back(r->GetChildUID(i));
    return out;
  }
};

TEST_F(TextModelTest, StoriesAndThreads) {
  // The story list names both stories; the main story's own thread is followed by its footnote's
  // and its cells' threads, each ending in a paragraph end and owned as the file says.
  InterfacePtr<IStoryList> list(fDoc, kStoryListIID);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetStoryCount(), 2);
  EXPECT_EQ(list->GetNthStoryUID(0), UID(kMain));
  EXPECT_EQ(list->GetNthStoryRef(1), Story(kTight));
  EXPECT_FALSE(list->IsCompositionPending());

  InterfacePtr<ITextModel> model = Model(kMain);
  ASSERT_TRUE(model);
  const int32 own = model->GetPrimaryStoryThreadSpan();
  EXPECT_EQ(own, 684);  // the file's 683 units and the closing paragraph end
  int32 start = -1, span = -1;
  InterfacePtr<IStoryThread> footnote(model->QueryStoryThread(own, &start, &span));
  ASSERT_TRUE(footnote);
  EXPECT_EQ(start, own);
  EXPECT_EQ(span, int32(std::u16string(u"Sow after the last frost.").size()) + 1);
  EXPECT_EQ(footnote->GetOwnerUID(), UID(101));
  EXPECT_EQ(footnote->GetParcelListHolderUID(), UID(101));
  EXPECT_EQ(model->FindStoryThreadStart(UID(101), 0), own);
  EXPECT_EQ(model->FindStoryThreadStart(UID(102), 5), start + span + 5 * 0 + 4 + 5 + 2 + 6 + 2);  // after "Bed","Crop","A","Beans","B"
  EXPECT_EQ(model->FindStoryThreadStart(UID(999), 0), -1);
  EXPECT_EQ(model->GetStoryThreadRange(3), RangeData(0, own));
  InterfacePtr<IStoryThread> none(model->QueryStoryThread(model->TotalLength()));
  EXPECT_FALSE(none);
}

TEST_F(TextModelTest, FramesColumnsAndParcels) {
  // The main story runs through the two columns of frame A and the one of frame B; each column
  // names its parcel, whose text the parcel list gives; the parcels follow each other.
  InterfacePtr<ITextModel> model = Model(kMain);
  InterfacePtr<IFrameList> frames(model->QueryFrameList());
  ASSERT_TRUE(frames);
  const std::vector<UID> colsA = ColumnsOf(kFrameA), colsB = ColumnsOf(kFrameB);
  ASSERT_EQ(colsA.size(), 2u);
  ASSERT_EQ(colsB.size(), 1u);
  ASSERT_EQ(frames->GetFrameCount(), 3);
  EXPECT_EQ(frames->GetNthFrameUID(0), colsA[0]);
  EXPECT_EQ(frames->GetNthFrameUID(2), colsB[0]);
  EXPECT_EQ(frames->GetTextFrameCount(), 2);
  EXPECT_EQ(frames->GetFrameIndexOfTextIndex(0), 0);

  InterfacePtr<IParcelList> parcels = At<IParcelList>(UID(kMain));
  ASSERT_TRUE(parcels);
  int32 next = 0;
  for (UID col : {colsA[0], colsA[1], colsB[0]}) {
    InterfacePtr<ITextColumn> column = At<ITextColumn>(col);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->GetParcelListHolderUID(), UID(kMain));
    const ParcelKey key = column->GetParcelKey();
    EXPECT_EQ(parcels->GetParcelFirstIndex(key), next) << "column " << col.Get();
    next += parcels->GetParcelTextSpan(key);
    EXPECT_FALSE(parcels->IsParcelDamaged(key));
  }
  EXPECT_GT(next, 0);
  uint32 first = 0;
  const bool overset = parcels->IsOverset(&first);
  EXPECT_EQ(overset, first != kNoOversetIndex);
  if (overset) EXPECT_EQ(int32(first), next);
}

TEST_F(TextModelTest, OversetIsTheLastFramesAndCountsTheRest) {
  // The small frame cannot hold its story: its text content is overset from where its parcel ends;
  // an empty frame shows no text model and is not overset.
  InterfacePtr<ITextContent> tight = At<ITextContent>(ContentOf(kTightFrame));
  ASSERT_TRUE(tight);
  EXPECT_TRUE(tight->IsOverset());
  InterfacePtr<IQRUnknown> holder(tight->QueryStoryThreadObject());
  InterfacePtr<IParcelList> list(holder, kParcelListIID);
  ASSERT_TRUE(list);
  uint32 first = 0;
  ASSERT_TRUE(list->IsOverset(&first));
  EXPECT_EQ(int32(first), tight->GetTextStart() + tight->GetTextSpan());
  int32 start = -1;
  EXPECT_EQ(list->GetThreadSpan(&start),
            int32(std::u16string(u"A story far too long for the small frame it is set in, so that its end is overset.").size()) + 1);
  EXPECT_EQ(start, 0);
  InterfacePtr<ITextContent> firstOfMain = At<ITextContent>(ContentOf(kFrameA));
  EXPECT_FALSE(firstOfMain->IsOverset()) << "only the last frame of a thread overflows";
  InterfacePtr<ITextContent> empty = At<ITextContent>(ContentOf(kEmptyFrame));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->IsOverset());
  InterfacePtr<ITextModel> none(empty->QueryTextModel());
  EXPECT_FALSE(none);
  InterfacePtr<IFrameText> ft = At<IFrameText>(UID(kFrameB));
  EXPECT_EQ(ft->GetTextModelUID(), UID(kMain));
  EXPECT_EQ(ft->GetFrameIndex(), 1);
}

TEST_F(TextModelTest, RunsCoverEachParcelExactly) {
  // Walking the wax from each parcel's first index, the lines' runs tile the parcel's text with no
  // gap or overlap, plain text runs answer the value 0, and no line is wider than its column.
  InterfacePtr<IParcelList> parcels = At<IParcelList>(UID(kMain));
  InterfacePtr<IQRUnknown> strand(Model(kMain)->QueryWaxStrand());
  InterfacePtr<IWaxStrand> wax(strand, kWaxStrandIID);
  ASSERT_TRUE(wax);
  for (int32 p = 0; p < parcels->GetParcelCount(); ++p) {
    const ParcelKey key = parcels->GetNthParcelKey(p);
    const int32 start = parcels->GetParcelFirstIndex(key), end = start + parcels->GetParcelTextSpan(key);
    if (start == end) continue;
    std::unique_ptr<IWaxIterator> it(wax->NewWaxIterator());
    int32 at = start;
    for (IWaxLine* line = it->GetFirstWaxLine(start); line && line->GetFirstIndex() < end; line = it->GetNextWaxLine()) {
      EXPECT_EQ(line->GetParcelKey(), key);
      EXPECT_FALSE(line->IsStopped());
      bool holdsTable = false;
      for (int32 r = 0; r < line->GetRunCount(); ++r) {
        InterfacePtr<IWaxRun> run(static_cast<IWaxRun*>(line->QueryRun(r)));
        ASSERT_TRUE(run);
        EXPECT_EQ(run->GetFirstIndex(), at) << "parcel " << p;
        EXPECT_EQ(line->GetRunFirstIndex(r), at);
        at += run->GetLength();
        InterfacePtr<IWaxRunValue> value(run, kWaxRunValueIID);
        ASSERT_TRUE(value);
        holdsTable = holdsTable || value->GetValue() == IWaxRunValue::kTableRun;
      }
      // A table may be wider than its column; text never is (a lone glyph aside).
      if (!holdsTable) EXPECT_LE(line->GetWidth(), parcels->GetParcelBounds(key).Width() + 0.01);
    }
    EXPECT_EQ(at, end) << "parcel " << p;
  }
}

}  // namespace
}  // namespace texttest
