// Large documents for the benchmarks: a .qdoc of any number of pages, items per page, pages per
// spread and layers. The same options always give the same bytes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace benchdoc {

struct GeneratorOptions {
  int pages = 10;
  int itemsPerPage = 50;
  // Pages of each spread, 1 to 10; the last spread takes what is left.
  int pagesPerSpread = 1;
  int layers = 1;
  // Every N-th page (the N-th, 2N-th, ...) left without items, or given a landscape A4 size of its
  // own, so that the blank-pages and page-size rules have something to report; 0 for none.
  int blankPageEvery = 0;
  int otherSizeEvery = 0;
  // With more than 0, every page also gets a text frame over its whole type area with a story of
  // its own of this many words, in paragraphs of kWordsPerParagraph.
  int wordsPerPage = 0;
  // When not empty, every page that is not left blank also gets a graphic frame in its top left
  // corner holding a placed file of this list, in turn (an image; ".pdf" a PDF, ".eps" an EPS), each
  // placement with a link of its own. Paths as the document's links name them: absolute, or relative
  // to the document's folder.
  std::vector<std::string> placedFiles;
};

inline constexpr int kWordsPerParagraph = 80;

// What is wrong with the options (limits of the document format); empty when they can be used.
std::string CheckOptions(const GeneratorOptions& options);

// The document's text. The top-level items of a page cycle through rectangles, ovals, text frames
// (each with its own story), polygons, lines, groups of two and empty graphic frames, laid out in a
// grid on their page and spread over the layers in turn. The words of the page stories are English
// words of a fixed list, each spelt right, set in the document's default font.
std::string GenerateDocument(const GeneratorOptions& options);

// The page items of the document: the top-level items of every page that is not left blank, the
// two items of each group, and the placed graphics with their frames.
long long CountItems(const GeneratorOptions& options);

// Writes GenerateDocument(options) to `file`; answers what went wrong, empty on success.
std::string WriteDocument(const GeneratorOptions& options, const std::filesystem::path& file);

}  // namespace benchdoc
