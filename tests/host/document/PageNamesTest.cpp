// Page names in both naming styles and page-range parsing.
#include <gtest/gtest.h>

#include "document/PageNames.h"

namespace {

using qdoc::NumberStyle;

TEST(PageNames, NumbersInEveryStyle) {
  // Page numbers are written in the section's style.
  struct Case {
    int n;
    NumberStyle style;
    const char* text;
  };
  const Case cases[] = {
      {4, NumberStyle::kArabic, "4"},
      {4, NumberStyle::kUpperRoman, "IV"},
      {1994, NumberStyle::kUpperRoman, "MCMXCIV"},
      {9, NumberStyle::kLowerRoman, "ix"},
      {4000, NumberStyle::kUpperRoman, "4000"},
      {1, NumberStyle::kUpperLetters, "A"},
      {26, NumberStyle::kUpperLetters, "Z"},
      {27, NumberStyle::kUpperLetters, "AA"},
      {28, NumberStyle::kLowerLetters, "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(qdoc::FormatPageNumber(c.n, c.style), c.text) << c.n;
}

TEST(PageNames, SectionsRestartNumbering) {
  // A section starting on a page restarts the numbers with its prefix and style.
  std::vector<std::optional<qdoc::Section>> starts(6);
  starts[0] = qdoc::Section{"", 1, NumberStyle::kLowerRoman};
  starts[2] = qdoc::Section{"", 1, NumberStyle::kArabic};
  starts[4] = qdoc::Section{"App-", 10, NumberStyle::kArabic};
  EXPECT_EQ(qdoc::SectionPageNames(starts),
            (std::vector<std::string>{"i", "ii", "1", "2", "App-10", "App-11"}));
  EXPECT_EQ(qdoc::SectionPageNames(std::vector<std::optional<qdoc::Section>>(3)),
            (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(qdoc::AbsolutePageNames(3), (std::vector<std::string>{"1", "2", "3"}));
}

struct RangeCase {
  const char* text;
  bool ok;
  std::vector<size_t> pages;
  const char* message;
};

TEST(PageNames, ParsesRanges) {
  // Ranges of names resolve to page indexes in the order written; faults are named.
  const std::vector<std::string> names{"i", "ii", "1", "2", "3", "App-10", "App-11"};
  const RangeCase cases[] = {
      {"1-3,5", false, {}, "\"5\" names no page of the document"},
      {"1-3", true, {2, 3, 4}, ""},
      {"ii, 2", true, {1, 3}, ""},
      {" i - 1 ", true, {0, 1, 2}, ""},
      {"App-10-App-11", true, {5, 6}, ""},
      {"App-11", true, {6}, ""},
      {"+1-+3", true, {0, 1, 2}, ""},
      {"+7", true, {6}, ""},
      {"+8", false, {}, "\"+8\" names no page of the document"},
      {"3-1", false, {}, "\"3-1\" runs backwards"},
      {"2,2", true, {3, 3}, ""},
      {"", false, {}, "the page range is empty"},
      {"   ", false, {}, "the page range is empty"},
      {"1,,2", false, {}, "the page range has an empty part"},
      {"1,", false, {}, "the page range has an empty part"},
      {"x-y", false, {}, "\"x-y\" names no page of the document"},
  };
  for (const RangeCase& c : cases) {
    qdoc::PageRangeResult r = qdoc::ParsePageRange(c.text, names);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    EXPECT_EQ(r.pages, c.pages) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
  }
}

TEST(PageNames, DuplicateNamesMeanTheFirstPage) {
  // Two sections both numbered from 1: "1" is the first such page, "+3" reaches the other.
  const std::vector<std::string> names{"1", "2", "1", "2"};
  qdoc::PageRangeResult r = qdoc::ParsePageRange("1,+3", names);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.pages, (std::vector<size_t>{0, 2}));
}

}  // namespace
