// Edits of two document sizes measured in pairs: two worker processes of the calling program, one
// holding the smaller document and one the larger, each opened and fully checked on its own, take
// turns at one edit each. Both sizes then meet the machine's load of the same moment, which a row
// measured minutes after the other does not, and each worker holds only its own document, as a
// user's session would.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "PreflightBenchSession.h"
#include "host/UID.h"

namespace benchpf {

// An open document, fully checked, and the edit a benchmark repeats on it.
class EditTarget {
 public:
  virtual ~EditTarget() = default;
  // One edit re-checked to completion: its CPU seconds, or a negative value with `*error` set.
  virtual double EditOnce(const char** error) = 0;
};

// A document open and fully checked, whose edits move one of its items by a point, back and forth.
struct MovedItemTarget : EditTarget {
  OpenedDocument doc;
  std::unique_ptr<UIDList> item;
  double dx = 1;
  uint32_t editTimeoutMs;
  std::string problem;

  explicit MovedItemTarget(uint32_t timeoutMs) : editTimeoutMs(timeoutMs) {}
  ~MovedItemTarget() override { Close(&doc); }
  // Once `doc` is open: checks it to completion and takes the first item of the spread that
  // `pickSpread` names (given the spread count) as the item the edits move. False, with `problem`
  // set, when it cannot.
  bool CheckAndPickItem(uint32_t fullTimeoutMs, const std::function<size_t(size_t spreads)>& pickSpread);
  // One edit re-checked to completion: its CPU seconds, or a negative value with `*error` set.
  double EditOnce(const char** error) override;
};

// Makes the target for a document of `pages` pages in a started session; null with `*problem` set
// when it cannot.
using MakeEditTarget = std::function<std::unique_ptr<EditTarget>(int pages, std::string* problem)>;

// When the command line is a worker's (the program started by RunPairedEdits): starts the session,
// serves edits on the target that `make` gives and answers the exit status. -1 for any other command
// line, which the program then runs as usual.
int RunEditWorkerIfAsked(int argc, char** argv, const MakeEditTarget& make);

struct PairedEditFigures {
  int pairs = 0;
  double smallMean = 0, largeMean = 0;      // CPU seconds per edit
  double smallMedian = 0, largeMedian = 0;  // CPU seconds per edit
  double pairMedian = 0;                    // the median of each pair's large over small
  double RatioOfMeans() const { return smallMean > 0 ? largeMean / smallMean : 0; }
  double RatioOfMedians() const { return smallMedian > 0 ? largeMedian / smallMedian : 0; }
};

// Starts the two workers, waits for both documents to be checked, then has them edit in turn,
// `pairs` edits each (which size goes first alternates). Answers what went wrong; empty on success.
std::string RunPairedEdits(int smallPages, int largePages, int pairs, PairedEditFigures* out);

// A benchmark row of RunPairedEdits: its figures in `out` and in the row's counters, or the row
// skipped with what went wrong.
void PairedEditsRow(benchmark::State& state, int smallPages, int largePages, int pairs,
                    PairedEditFigures* out);

// The figures as one line, for the end of a run.
std::string DescribePairedEdits(const char* what, int smallPages, int largePages, const PairedEditFigures& f);

}  // namespace benchpf
