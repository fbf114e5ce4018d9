// generate_document: writes a large document for the benchmarks.
//   generate_document [--pages N] [--items-per-page N] [--pages-per-spread N] [--layers N]
//                     [--blank-page-every N] [--other-size-every N] [--words-per-page N]
//                     [--placed FILE]... FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DocumentGenerator.h"

namespace {

// Command-line front end that fills the generator's options from the arguments and writes one
// document. Flags with a number are parsed straight into the options, placed files are collected
// in order, and the remaining argument is the output path. Ranges are checked once all arguments
// are read. The exit code is 2 for a usage problem, 1 when writing fails and 0 otherwise.
int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "generate_document: %s\n", problem);
  std::fprintf(stderr,
               "usage: generate_document [--pages N] [--items-per-page N] [--pages-per-spread N] "
               "[--layers N]\n                         [--blank-page-every N] [--other-size-every N] "
               "[--words-per-page N]\n                         [--placed FILE]... FILE\n"
               "--placed (repeatable): a graphic placed on every page, the files in turn, as the "
               "document's links name them\n");
  return 2;
}

// Accepts a whole decimal number from 0 to 100,000,000 and leaves `out` alone otherwise: "12x" and
// an empty text fail. The upper limit keeps the cast to int in range and also rejects strtol's
// overflow result.
bool ParseCount(const char* text, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < 0 || v > 100000000) return false;
  *out = int(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchdoc::GeneratorOptions options;
  const char* file = nullptr;
  // `value` points into `options`, so a new numeric flag needs only a row in the table.
  struct Flag {
    const char* name;
    int* value;
  };
  const Flag flags[] = {{"--pages", &options.pages},
                        {"--items-per-page", &options.itemsPerPage},
                        {"--pages-per-spread", &options.pagesPerSpread},
                        {"--layers", &options.layers},
                        {"--blank-page-every", &options.blankPageEvery},
                        {"--other-size-every", &options.otherSizeEvery},
                        {"--words-per-page", &options.wordsPerPage}};
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      // Help that was asked for is a success, so Usage's return value of 2 is dropped.
      Usage(nullptr);
      return 0;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : flags)
      if (std::strcmp(a, f.name) == 0) flag = &f;
    if (std::strcmp(a, "--placed") == 0) {
      if (i + 1 >= argc) return Usage("--placed needs a file");
      options.placedFiles.push_back(argv[++i]);
      continue;
    }
    if (flag) {
      if (i + 1 >= argc) return Usage((std::string(a) + " needs a number").c_str());
      if (!ParseCount(argv[++i], flag->value)) return Usage((std::string(a) + " needs a number").c_str());
    } else if (a[0] == '-' && a[1]) {
      return Usage((std::string("unknown option ") + a).c_str());
    } else if (file) {
      return Usage("one output file only");
    } else {
      file = a;
    }
  }
  if (!file) return Usage("no output file");
  if (std::string problem = benchdoc::CheckOptions(options); !problem.empty()) return Usage(problem.c_str());
  if (std::string problem = benchdoc::WriteDocument(options, file); !problem.empty()) {
    std::fprintf(stderr, "generate_document: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}
