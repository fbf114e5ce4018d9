// The spell watch's scan of a spelling strand: misspelled states count unless excused, and the scan
// ends whatever extents the strand answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/ISpellingStrand.h"
#include "plugin/PreflightSpellWatch.h"

namespace {

// A strand of fixed runs; positions past them answer the end.
class FakeStrand final : public ISpellingStrand {
 public:
  // Positions [from, to) answer the extent (start, length) and the state; without `to` a run
  // answers for its own extent.
  struct Run {
    int32 start, length, state;
    int32 from = 0, to = 0;
  };
  explicit FakeStrand(std::vector<Run> runs) : fRuns(std::move(runs)) {}
  mutable int calls = 0;

  int32 GetRunState(int32 position, int32* start, int32* length) const override {
    ++calls;
    for (const Run& r : fRuns) {
      const int32 from = r.to > r.from ? r.from : r.start;
      const int32 to = r.to > r.from ? r.to : r.start + std::max(r.length, 1);
      if (position >= from && position < to) {
        *start = r.start;
        *length = r.length;
        return r.state;
      }
    }
    *start = position;
    *length = 0;
    return kEnd;
  }
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}

 private:
  std::vector<Run> fRuns;
};

TEST(PreflightSpellWatchTest, MisspelledStatesCountUnlessExcused) {
  // Also whether the scan met a misspelled run at all: only an answer no excuse decided may be kept
  // while the document's spelling stamp stays the same.
  using R = FakeStrand::Run;
  struct Case {
    const char* what;
    std::vector<R> runs;
    std::vector<int32> excused;
    bool misspelled, sawMisspelled;
  } cases[] = {
      {"correct words", {{0, 5, 1}, {5, 1, 0}, {6, 4, 1}}, {}, false, false},
      {"a misspelled word", {{0, 5, 1}, {5, 1, 0}, {6, 4, 2}}, {}, true, true},
      {"each misspelled state", {{0, 3, 6}}, {}, true, true},
      {"a word of no dictionary", {{0, 3, 7}}, {}, false, false},
      {"an excused misspelling (overset text)", {{0, 5, 1}, {5, 4, 3}}, {5}, false, true},
  };
  for (const Case& c : cases) {
    FakeStrand strand(c.runs);
    bool saw = false;
    const bool got = preflight::spellwatch::StrandHasMisspelling(
        &strand, 10,
        [&](int32 at) { return std::find(c.excused.begin(), c.excused.end(), at) != c.excused.end(); }, &saw);
    EXPECT_EQ(got, c.misspelled) << c.what;
    EXPECT_EQ(saw, c.sawMisspelled) << c.what;
  }
}

TEST(PreflightSpellWatchTest, AScanOverRunsThatDoNotReachPastItsPositionEnds) {
  // Runs whose start plus length does not pass the position asked (a strand answering an extent
  // before it) would hold the scan in place for ever; it moves on by one instead, and still finds
  // the misspelling behind them.
  FakeStrand backward({{0, 1, 1}, {-20, 5, 1, 1, 40}, {40, 2, 2}});
  EXPECT_TRUE(preflight::spellwatch::StrandHasMisspelling(&backward, 50, {}));
  EXPECT_LE(backward.calls, 60);
  FakeStrand stuck({{0, 1, 1}, {1, 1, 1}, {2, -3, 1, 2, 5}});
  EXPECT_FALSE(preflight::spellwatch::StrandHasMisspelling(&stuck, 5, {}));
  EXPECT_LE(stuck.calls, 10);
  EXPECT_FALSE(preflight::spellwatch::StrandHasMisspelling(nullptr, 5, {}));
}

}  // namespace
