// Page naming and page-range parsing, independent of the bosses that hold the pages.
#include "document/PageNames.h"

#include <cctype>

namespace qdoc {
namespace {

// Turns page numbers into page names, and typed page ranges back into page indexes.
// FormatPageNumber chooses the numbering and leans on the small helpers for numerals, letters and
// case. The finished list of names, one per page, is what ParsePageRange takes: it cuts the text
// at commas and looks up each part with Resolve. No state is kept between calls.
std::string Roman(int n) {
  static constexpr struct {
    int value;
    const char* text;
  } kDigits[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                 {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string out;
  // Takes the largest value that still fits and repeats it. The subtractive pairs are entries of
  // their own, so 1994 gives M, CM, XC, IV.
  for (const auto& d : kDigits) {
    for (; n >= d.value; n -= d.value) out += d.text;
  }
  return out;
}

std::string Letters(int n) {
  std::string out;
  // There is no digit for zero, hence n - 1 in both places: 28 gives B and leaves 1, which gives
  // A, so "AB"; 26 gives Z and leaves 0.
  for (; n > 0; n = (n - 1) / 26) out.insert(out.begin(), char('A' + (n - 1) % 26));
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The page a single name means, or nothing.
std::optional<size_t> Resolve(std::string_view name, const std::vector<std::string>& names) {
  // A lone "+" is looked up as an ordinary name.
  if (name.size() > 1 && name[0] == '+') {
    size_t n = 0;
    for (char c : name.substr(1)) {
      // Testing n before the next digit is added keeps it small, so a long run of digits cannot
      // overflow.
      if (c < '0' || c > '9' || n > names.size()) return std::nullopt;
      n = n * 10 + size_t(c - '0');
    }
    if (n >= 1 && n <= names.size()) return n - 1;
    return std::nullopt;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string FormatPageNumber(int number, NumberStyle style) {
  // Numerals and letters have no form below 1 and would come out empty.
  if (number < 1) return std::to_string(number);
  switch (style) {
    case NumberStyle::kArabic:
      return std::to_string(number);
    case NumberStyle::kUpperRoman:
      return number <= 3999 ? Roman(number) : std::to_string(number);
    case NumberStyle::kLowerRoman:
      return number <= 3999 ? Lower(Roman(number)) : std::to_string(number);
    case NumberStyle::kUpperLetters:
      return Letters(number);
    case NumberStyle::kLowerLetters:
      return Lower(Letters(number));
  }
  return std::to_string(number);
}

std::vector<std::string> SectionPageNames(const std::vector<std::optional<Section>>& starts) {
  std::vector<std::string> names;
  Section current;
  int number = 1;
  for (size_t i = 0; i < starts.size(); ++i) {
    // A section start resets the number; other pages count on. With prefix "A-" and start 5 on the
    // second of three pages the names are "1", "A-5", "A-6".
    if (starts[i]) {
      current = *starts[i];
      number = current.start;
    }
    names.push_back(current.prefix + FormatPageNumber(number, current.style));
    ++number;
  }
  return names;
}

std::vector<std::string> AbsolutePageNames(size_t count) {
  std::vector<std::string> names;
  for (size_t i = 1; i <= count; ++i) names.push_back(std::to_string(i));
  return names;
}

PageRangeResult ParsePageRange(std::string_view text, const std::vector<std::string>& names) {
  PageRangeResult r;
  if (Trim(text).empty()) {
    r.message = "the page range is empty";
    return r;
  }
  size_t at = 0;
  // At the end of the text the loop runs once more after a trailing comma, so "1," fails with an
  // empty part.
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view part = Trim(text.substr(at, comma - at));
    at = comma + 1;
    if (part.empty()) {
      r.message = "the page range has an empty part";
      r.pages.clear();
      return r;
    }
    // The whole part is tried first, so a page named "A-1" is not taken for a range.
    if (auto one = Resolve(part, names)) {
      r.pages.push_back(*one);
      continue;
    }
    // "a-b": names may hold "-" themselves, so try every split point and take the first that works.
    bool done = false;
    bool backwards = false;
    // For "A-1-A-3" the first split gives "A" and "1-A-3", which name no pages; the second gives
    // "A-1" and "A-3".
    for (size_t dash = part.find('-'); dash != std::string_view::npos; dash = part.find('-', dash + 1)) {
      auto from = Resolve(Trim(part.substr(0, dash)), names);
      auto to = Resolve(Trim(part.substr(dash + 1)), names);
      if (!from || !to) continue;
      if (*from > *to) {
        backwards = true;
        continue;
      }
      for (size_t p = *from; p <= *to; ++p) r.pages.push_back(p);
      done = true;
      break;
    }
    if (!done) {
      // Pages from earlier parts are dropped too, so a failed result holds none.
      r.pages.clear();
      r.message = backwards ? "\"" + std::string(part) + "\" runs backwards"
                            : "\"" + std::string(part) + "\" names no page of the document";
      return r;
    }
  }
  r.ok = true;
  return r;
}

}  // namespace qdoc
