/*
 * Times the same edit on a small and a large document in two worker processes that take turns, and
 * turns the times into means, medians and ratios. The parent starts this same program twice with a
 * worker flag, waits until both workers have reported ready, then asks for one edit at a time over
 * a pipe, so the two never edit at the same moment. Each worker serves requests until its input
 * ends, and measures its own CPU time, so time spent on the pipes is left out.
 */
#include "PairedEdits.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PreflightBenchSession.h"
#include "document/DocumentModel.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"

namespace benchpf {
namespace {

constexpr const char* kWorkerFlag = "--edit-worker=";

// A worker process of this program, spoken to through two pipes: a line in asks for one edit, and
// each line out is "ready", an edit's CPU seconds, or "error: ...".
class EditWorker {
 public:
  // A failed pipe or fork leaves both streams null; nothing is thrown, and the failure surfaces as
  // the message from WaitReady.
  explicit EditWorker(int pages) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0) return;
    if (::pipe(fromChild) != 0) {
      ::close(toChild[0]), ::close(toChild[1]);
      return;
    }
    const std::string flag = kWorkerFlag + std::to_string(pages);
    std::fflush(nullptr);
    fPid = ::fork();
    if (fPid == 0) {
      ::dup2(toChild[0], STDIN_FILENO);
      ::dup2(fromChild[1], STDOUT_FILENO);
      // The child must not keep the write end of its own input: while it held that copy, its reads
      // would never see the end of input and the destructor's wait would not return.
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
      char name[] = "edit-worker";
      char* const argv[] = {name, const_cast<char*>(flag.c_str()), nullptr};
      ::execv("/proc/self/exe", argv);
      ::_exit(127);
    }
    ::close(toChild[0]), ::close(fromChild[1]);
    if (fPid < 0) {
      ::close(toChild[1]), ::close(fromChild[0]);
      return;
    }
    fIn = ::fdopen(toChild[1], "w");
    fOut = ::fdopen(fromChild[0], "r");
  }
  ~EditWorker() {
    // The end of its input ends the worker.
    if (fIn) std::fclose(fIn);
    if (fOut) std::fclose(fOut);
    if (fPid > 0) {
      int status = 0;
      ::waitpid(fPid, &status, 0);
    }
  }
  EditWorker(const EditWorker&) = delete;
  EditWorker& operator=(const EditWorker&) = delete;

  std::string WaitReady() {
    const std::string line = Read();
    if (line == "ready") return {};
    return line.empty() ? "the edit worker ended before its document was ready" : line;
  }

  double Edit(std::string* problem) {
    // The flush matters: the request would otherwise stay in the stream's buffer while both
    // processes wait for each other.
    if (!fIn || std::fputs("e\n", fIn) < 0 || std::fflush(fIn) != 0) {
      *problem = "the edit worker cannot be reached";
      return -1;
    }
    const std::string line = Read();
    char* end = nullptr;
    const double cpu = std::strtod(line.c_str(), &end);
    // The whole line must be one non-negative number. "0.000125000" passes; "error: ..." has no
    // leading number, so the line itself becomes the problem text.
    if (line.empty() || end == line.c_str() || *end != 0 || cpu < 0) {
      *problem = line.empty() ? "the edit worker ended" : line;
      return -1;
    }
    return cpu;
  }

 private:
  // The next line without its end; empty when the worker ended.
  std::string Read() {
    char line[512];
    if (!fOut || !std::fgets(line, sizeof line, fOut)) return {};
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }

  pid_t fPid = -1;
  FILE* fIn = nullptr;
  FILE* fOut = nullptr;
};

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 2, 4, 9 gives 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The worker's output is the protocol: nothing else may write to it.
int ServeEdits(int pages, const MakeEditTarget& make, FILE* out) {
  std::string problem;
  std::unique_ptr<EditTarget> target = make(pages, &problem);
  if (!target) {
    std::fprintf(out, "error: %s\n", problem.empty() ? "no document to edit" : problem.c_str());
    return 1;
  }
  std::fprintf(out, "ready\n");
  std::fflush(out);
  char line[64];
  // The content of a request is not looked at: one line means one edit, and one line is answered.
  while (std::fgets(line, sizeof line, stdin)) {
    const char* error = nullptr;
    const double cpu = target->EditOnce(&error);
    if (cpu < 0) {
      std::fprintf(out, "error: %s\n", error ? error : "the edit failed");
      return 1;
    }
    std::fprintf(out, "%.9f\n", cpu);
    std::fflush(out);
  }
  return 0;
}

}  // namespace

int RunEditWorkerIfAsked(int argc, char** argv, const MakeEditTarget& make) {
  // -1 tells the caller to carry on as the ordinary program; a worker's own exit status is 0 or 1.
  if (argc != 2 || std::strncmp(argv[1], kWorkerFlag, std::strlen(kWorkerFlag)) != 0) return -1;
  // Text that is not a number gives 0, which is refused below.
  const int pages = std::atoi(argv[1] + std::strlen(kWorkerFlag));
  // The protocol keeps a descriptor of its own; whatever the session prints goes to standard error.
  FILE* out = ::fdopen(::dup(STDOUT_FILENO), "w");
  if (!out) return 1;
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  int status = 1;
  if (pages <= 0) {
    std::fprintf(out, "error: no page count\n");
  } else if (std::string problem = StartHost(); !problem.empty()) {
    std::fprintf(out, "error: %s\n", problem.c_str());
  } else {
    status = ServeEdits(pages, make, out);
  }
  std::fflush(out);
  StopHost();
  std::fclose(out);
  return status;
}

std::string RunPairedEdits(int smallPages, int largePages, int pairs, PairedEditFigures* out) {
  // Large is destroyed first, and that order is needed: its process was forked while small's pipe
  // was open and holds a copy of the write end, so small's worker sees the end of its input only
  // after large has exited.
  EditWorker small(smallPages), large(largePages);
  if (std::string p = small.WaitReady(); !p.empty()) return p;
  if (std::string p = large.WaitReady(); !p.empty()) return p;
  std::vector<double> smallTimes, largeTimes, ratios;
  for (int i = 0; i < pairs; ++i) {
    std::string problem;
    // Which size goes first alternates, so that neither always follows the other.
    EditWorker& first = i % 2 ? large : small;
    EditWorker& second = i % 2 ? small : large;
    const double a = first.Edit(&problem);
    // A failed first edit skips the second, so the first message is kept.
    const double b = a < 0 ? -1 : second.Edit(&problem);
    if (a < 0 || b < 0) return problem;
    // Undoes the alternation: for i = 1 large went first, so a is the large time and b the small
    // one.
    const double s = i % 2 ? b : a, l = i % 2 ? a : b;
    smallTimes.push_back(s);
    largeTimes.push_back(l);
    // A small time of zero gives no ratio, so there can be fewer ratios than pairs.
    if (s > 0) ratios.push_back(l / s);
  }
  PairedEditFigures f;
  f.pairs = int(smallTimes.size());
  for (double t : smallTimes) f.smallMean += t / f.pairs;
  for (double t : largeTimes) f.largeMean += t / f.pairs;
  f.smallMedian = Median(smallTimes);
  f.largeMedian = Median(largeTimes);
  // Load that slows both edits of a pair cancels out here: 10 and 12 us, or 20 and 24 us, both
  // give 1.2.
  f.pairMedian = Median(ratios);
  *out = f;
  return {};
}

std::string DescribePairedEdits(const char* what, int smallPages, int largePages,
                                const PairedEditFigures& f) {
  char line[512];
  std::snprintf(line, sizeof line,
                "%s, %d paired edits, CPU per edit: %d pages %.1f us (median %.1f), %d pages %.1f us "
                "(median %.1f); ratio of the means %.2f, of the medians %.2f, median of the pairs' ratios "
                "%.2f",
                what, f.pairs, smallPages, f.smallMean * 1e6, f.smallMedian * 1e6, largePages,
                f.largeMean * 1e6, f.largeMedian * 1e6, f.RatioOfMeans(), f.RatioOfMedians(), f.pairMedian);
  return line;
}

void PairedEditsRow(benchmark::State& state, int smallPages, int largePages, int pairs,
                    PairedEditFigures* out) {
  for (auto _ : state) {
    // The figures are written only when every pair succeeded; a failed run leaves them as they
    // were.
    if (std::string p = RunPairedEdits(smallPages, largePages, pairs, out); !p.empty()) {
      state.SkipWithError(p.c_str());
      return;
    }
  }
  state.counters["edits"] = out->pairs;
  state.counters["small_mean_us"] = out->smallMean * 1e6;
  state.counters["large_mean_us"] = out->largeMean * 1e6;
  state.counters["ratio_of_means"] = out->RatioOfMeans();
  state.counters["ratio_median"] = out->pairMedian;
}

bool MovedItemTarget::CheckAndPickItem(uint32_t fullTimeoutMs,
                                       const std::function<size_t(size_t spreads)>& pickSpread) {
  if (!RunUntilSettled(doc.process.get(), fullTimeoutMs)) {
    problem = "the full preflight did not complete in time";
    return false;
  }
  IDataBase* db = ::GetDataBase(doc.document.get());
  const qdoc::DocumentFile described = hostdoc::DescribeDocument(db);
  // With no spreads the picker is not called, and index 0 then fails the range check below.
  const size_t index = described.spreads.empty() ? 0 : pickSpread(described.spreads.size());
  if (index >= described.spreads.size() || described.spreads[index].items.empty() ||
      described.spreads[index].items.front().uid == 0) {
    problem = "the middle page has no item to edit";
    return false;
  }
  item = std::make_unique<UIDList>(db);
  item->Append(UID(described.spreads[index].items.front().uid));
  return true;
}

// The sign of the step flips after each call, failed ones included, so two successful edits bring
// the item back to where it was.
double MovedItemTarget::EditOnce(const char** error) {
  const double cpu = MoveAndRecheck(doc.process.get(), *item, dx, editTimeoutMs, error);
  dx = -dx;
  return cpu;
}

}  // namespace benchpf
