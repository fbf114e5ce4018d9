// Page names in the two naming styles and the parsing of page ranges such as "1-3,5".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentFile.h"

namespace qdoc {

// A page number written in a numbering style: 4 as "4", "IV", "iv", "D", "d". Letters run A..Z, AA,
// AB, ... as column names do; roman numerals stop at 3999, after which the number is written in digits.
std::string FormatPageNumber(int number, NumberStyle style);

// Section names of a document's pages, in document order. `starts` has one entry per page: the
// section that begins there, or nothing. The first page always begins a section (the default one:
// no prefix, from 1, arabic, when it names none). A name is the section's prefix and the number.
std::vector<std::string> SectionPageNames(const std::vector<std::optional<Section>>& starts);
// Absolute names: "1" to "N".
std::vector<std::string> AbsolutePageNames(size_t count);

struct [[nodiscard]] PageRangeResult {
  bool ok = false;
  std::vector<size_t> pages;  // indexes into the document's pages, in the order the range names them
  std::string message;        // on failure: what is wrong, naming the faulty part
};

// Parses a range of page names against the document's names (one per page, in order): parts joined
// by ",", each a page name or two names joined by "-" (both pages and those between, in document
// order). "+N" names the N-th page of the document whatever its name. Blanks around parts are
// ignored. When several pages have the same name, the name means the first of them. A page named
// twice appears twice. An empty text, an unknown name or a range that runs backwards fails.
PageRangeResult ParsePageRange(std::string_view text, const std::vector<std::string>& names);

}  // namespace qdoc
