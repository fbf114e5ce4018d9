// QRString, parameter replacement and the UTF-8 / UTF-16 conversions.
#include "host/QRString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/IQRStream.h"
#include "host/Locale.h"
#include "host/StringTable.h"
#include "host/WideString.h"

namespace {

// Holds text as UTF-16 code units and converts, edits, compares, formats, parses and streams it.
// The units sit in an optional, so a null string differs from an empty one: Units() gives an empty
// text for null, while MutableUnits() creates the text first. Two flags kept beside the units
// steer Translate(). UTF-8 enters through Utf8ToUtf16 and leaves through Utf16ToUtf8; both put
// U+FFFD in place of malformed input rather than fail. Positions and counts are in UTF-16 units,
// so a character above U+FFFF takes two.
constexpr char16_t kReplacement = 0xFFFD;

// Flag bits of the stream form.
constexpr uint8 kHasText = 1;
// The flag values are part of the stored form, so changing one would change how existing streams
// read back.
constexpr uint8 kTranslatableBit = 2;
constexpr uint8 kTranslatedBit = 4;

// Units() returns a reference, so a null string needs an empty text that outlives the call.
const std::u16string& EmptyUnits() {
  static const std::u16string empty;
  return empty;
}

// Lower case of one unit for the scripts whose case pairs sit at fixed distances.
char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c < 0xC0) return c;
  // U+00D7 is the multiplication sign, which sits among the capitals but has no lower case.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char16_t(c + 32);
  // Latin Extended-A: upper case at even positions, except a stretch with odd upper cases.
  if (c >= 0x100 && c <= 0x137) return char16_t(c | 1);
  // Capitals are odd in this stretch: U+0139 becomes U+013A, while an even unit is already lower
  // case.
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? char16_t(c + 1) : c;
  if (c >= 0x14A && c <= 0x177) return char16_t(c | 1);
  // The lower case of U+0178 lies back in Latin-1, so no distance rule covers it.
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? char16_t(c + 1) : c;
  // Greek.
  if (c == 0x386) return 0x3AC;
  // The accented Greek capitals have their own distances: U+0388 + 37 is U+03AD.
  if (c >= 0x388 && c <= 0x38A) return char16_t(c + 37);
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return char16_t(c + 63);
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 32);
  // Cyrillic.
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  if (c >= 0x460 && c <= 0x481) return char16_t(c | 1);
  if (c >= 0x48A && c <= 0x4BF) return char16_t(c | 1);
  // Other units, surrogates included, come back unchanged. One unit always gives one unit, so
  // folding never changes a text's length.
  return c;
}

// Digits of |value| rounded to `precision` decimals, with "." as the point.
std::string FormatReal(double value, int32 precision, bool keepTrailingZeros, bool& negative) {
  negative = false;
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) {
    negative = value < 0;
    return "Infinity";
  }
  // With at most 15 decimals the scale is at most 10^15, which a double holds exactly.
  precision = std::clamp(precision, 0, 15);
  const double scale = std::pow(10.0, precision);
  std::string digits;
  const double scaled = std::round(std::fabs(value) * scale);
  // The limit lies below 2^53 (about 9.007e15), where a double holds whole numbers exactly, so the
  // cast loses nothing. 3.14159 with precision 2 gives n = 314 and unit = 100, hence 3 and 14.
  if (scaled < 9.0e15) {
    // Exact integer arithmetic from here on: rounding happened once, half away from zero.
    const auto n = static_cast<uint64>(scaled);
    const auto unit = static_cast<uint64>(scale);
    digits = std::to_string(n / unit);
    if (precision > 0) {
      std::string frac = std::to_string(n % unit);
      // The remainder has lost its leading zeros: 1.05 with precision 2 leaves 5, which is padded
      // to "05".
      frac.insert(0, size_t(precision) - frac.size(), '0');
      digits += '.';
      digits += frac;
    }
    // A value that rounds to zero loses its sign: -0.004 with precision 2 gives "0.00", not
    // "-0.00".
    negative = value < 0 && n != 0;
  } else {
    // The largest double has 309 digits before the point; with the point, 15 decimals and the
    // terminator that makes 325 digits and marks plus one, which fits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", precision, std::fabs(value));
    digits = buffer;
    negative = value < 0;
  }
  // Without a point the zeros are significant: 100 must not become 1. "2.50" becomes "2.5", and
  // "2.00" loses its zeros and then its point.
  if (!keepTrailingZeros && digits.find('.') != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  return digits;
}

}  // namespace

// The text is taken as a translation key. Without kYes it stays untranslated until Translate() is
// called.
QRString::QRString(std::string_view utf8, TranslateDuringCall translate)
    : fUnits(Utf8ToUtf16(utf8)), fTranslatable(true) {
  if (translate == TranslateDuringCall::kYes) Translate();
}

QRString::QRString(std::string_view utf8) : fUnits(Utf8ToUtf16(utf8)) {}

QRString::QRString(std::u16string units) : fUnits(std::move(units)) {}

QRString::QRString(const WideString& w) : fUnits(w.Units()) {}

const std::u16string& QRString::Units() const { return fUnits ? *fUnits : EmptyUnits(); }

// Calling this turns a null string into an empty one, even if nothing is added afterwards.
std::u16string& QRString::MutableUnits() {
  if (!fUnits) fUnits.emplace();
  return *fUnits;
}

std::string QRString::GetUTF8String() const { return Utf16ToUtf8(Units()); }

// 0 means out of range, but a stored zero unit gives the same result.
TextChar QRString::GetChar(int32 index) const {
  if (index < 0 || index >= CharCount()) return 0;
  return (*fUnits)[size_t(index)];
}

// Looks a key up at most once: fTranslated is set even when the table has no entry, and the key
// itself then remains as the text.
void QRString::Translate() {
  if (!fTranslatable || fTranslated || IsEmpty()) return;
  if (auto text = StringTable::Translate(*fUnits)) *fUnits = std::move(*text);
  fTranslated = true;
}

void QRString::SetKey(std::string_view utf8Key, TranslateDuringCall translate) {
  fUnits = Utf8ToUtf16(utf8Key);
  fTranslatable = true;
  // Must be reset before Translate(), which returns at once on a string already marked as
  // translated.
  fTranslated = false;
  if (translate == TranslateDuringCall::kYes) Translate();
}

// A null pointer or a count of zero or less gives an empty string, not a null one.
void QRString::SetXString(const char16_t* units, int32 count) {
  if (!units || count <= 0) {
    MutableUnits().clear();
    return;
  }
  MutableUnits().assign(units, size_t(count));
}

// Replaces the units only; both translation flags stay as they were.
void QRString::SetString(std::string_view utf8) { fUnits = Utf8ToUtf16(utf8); }

void QRString::SetUnits(std::u16string units) { fUnits = std::move(units); }

void QRString::Append(const QRString& other) { MutableUnits() += other.Units(); }

void QRString::Append(std::string_view utf8) { MutableUnits() += Utf8ToUtf16(utf8); }

void QRString::AppendW(const WideString& w) { MutableUnits() += w.Units(); }

void QRString::AppendW(std::u16string_view units) { MutableUnits() += units; }

void QRString::AppendW(TextChar c) { MutableUnits() += c; }

void QRString::AppendNumber(int64 n) {
  const std::string digits = std::to_string(n);
  MutableUnits().append(digits.begin(), digits.end());
}

void QRString::AppendNumber(double value, int32 precision, bool16 keepTrailingZeros, bool16 localSeparator) {
  const char16_t point = localSeparator ? WLocaleSetting::GetDecimalSeparator() : u'.';
  bool negative = false;
  const std::string digits = FormatReal(value, precision, keepTrailingZeros != 0, negative);
  std::u16string& units = MutableUnits();
  if (negative) units += u'-';
  // FormatReal writes "." whatever the locale, and the point is swapped here. No thousands
  // separators are added.
  for (char c : digits) units += c == '.' ? point : char16_t(uint8(c));
}

QRString QRString::AsNumber(int64 n) {
  QRString s;
  s.AppendNumber(n);
  return s;
}

QRString QRString::AsNumber(double value, int32 precision, bool16 keepTrailingZeros, bool16 localSeparator) {
  QRString s;
  s.AppendNumber(value, precision, keepTrailingZeros, localSeparator);
  return s;
}

// Reads a leading whole number and ignores what follows it: " -42 pt" gives -42 and "3.7" gives 3.
// Text without digits at that place gives nullopt.
std::optional<int32> QRString::AsNumber() const {
  const std::u16string& u = Units();
  size_t i = 0;
  while (i < u.size() && (u[i] == u' ' || u[i] == u'\t')) ++i;
  bool negative = false;
  if (i < u.size() && (u[i] == u'-' || u[i] == u'+')) negative = u[i++] == u'-';
  const size_t first = i;
  int64 value = 0;
  for (; i < u.size() && u[i] >= u'0' && u[i] <= u'9'; ++i) {
    value = value * 10 + (u[i] - u'0');
    // Stopping here keeps a long run of digits from overflowing int64. The one extra value,
    // 2147483648, is let through because it is valid after a minus sign; the range test below
    // settles it.
    if (value > int64(std::numeric_limits<int32>::max()) + 1) return std::nullopt;
  }
  if (i == first) return std::nullopt;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32>::max() || value < std::numeric_limits<int32>::min()) return std::nullopt;
  return int32(value);
}

std::optional<double> QRString::GetAsDouble() const {
  const std::u16string& u = Units();
  size_t begin = 0;
  size_t end = u.size();
  while (begin < end && (u[begin] == u' ' || u[begin] == u'\t')) ++begin;
  while (end > begin && (u[end - 1] == u' ' || u[end - 1] == u'\t')) --end;
  if (begin == end) return std::nullopt;
  std::string ascii;
  for (size_t i = begin; i < end; ++i) {
    // Must come before the narrowing to char: U+0131 would otherwise lose its high byte and pass
    // as "1".
    if (u[i] >= 0x80) return std::nullopt;
    ascii += char(u[i]);
  }
  // from_chars takes no leading "+", and would read "inf" and "nan", which are not numbers here.
  size_t start = ascii[0] == '+' ? 1 : 0;
  for (char c : ascii) {
    if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') return std::nullopt;
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(ascii.data() + start, ascii.data() + ascii.size(), value);
  // The whole trimmed text must be consumed, so "1,5" gives nullopt whatever the locale's
  // separator is. A number outside the range of double fails through ec.
  if (ec != std::errc() || ptr != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

void QRString::ToLower() {
  if (!fUnits) return;
  for (char16_t& c : *fUnits) c = FoldCase(c);
}

// Makes the string null, not empty, and leaves the translation flags alone.
void QRString::clear() { fUnits.reset(); }

int32 QRString::IndexOf(TextChar c, int32 from) const {
  if (from < 0) from = 0;
  const auto pos = Units().find(c, size_t(from));
  return pos == std::u16string::npos ? -1 : int32(pos);
}

// An empty part is found at `from` itself, up to and including the end of the text.
int32 QRString::IndexOf(const QRString& part, int32 from) const {
  if (from < 0) from = 0;
  if (from > CharCount()) return -1;
  const auto pos = Units().find(part.Units(), size_t(from));
  return pos == std::u16string::npos ? -1 : int32(pos);
}

QRString QRString::Substring(int32 pos, int32 count) const {
  // Starting from a copy carries the translation flags over to the part.
  QRString out = *this;
  const int32 n = CharCount();
  pos = std::clamp(pos, 0, n);
  // A negative or too large count means up to the end: "hello" from 3 with count 10 gives "lo".
  if (count < 0 || count > n - pos) count = n - pos;
  out.fUnits = Units().substr(size_t(pos), size_t(count));
  return out;
}

void QRString::Remove(int32 pos, int32 count) {
  if (!fUnits) return;
  const int32 n = CharCount();
  // Unlike Substring() and Insert(), a position outside the text is not clamped; nothing is
  // removed.
  if (pos < 0 || pos >= n) return;
  if (count < 0 || count > n - pos) count = n - pos;
  fUnits->erase(size_t(pos), size_t(count));
}

void QRString::Insert(int32 pos, const QRString& part) {
  std::u16string& units = MutableUnits();
  pos = std::clamp(pos, 0, int32(units.size()));
  units.insert(size_t(pos), part.Units());
}

// Orders by unit value, not by the rules of a language. When one text is the start of the other,
// the shorter comes first: "ab" before "abc".
int32 QRString::Compare(bool caseSensitive, const QRString& other) const {
  const std::u16string& a = Units();
  const std::u16string& b = other.Units();
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = caseSensitive ? a[i] : FoldCase(a[i]);
    const char16_t y = caseSensitive ? b[i] : FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void QRString::ReadWrite(IQRStream* s) {
  if (!s) return;
  if (s->IsWriting()) {
    // The flag byte comes first because it tells the reader whether a count and units follow. It
    // is also what keeps null and empty apart in a stream.
    uint8 flags = uint8((fUnits ? kHasText : 0) | (fTranslatable ? kTranslatableBit : 0) |
                        (fTranslated ? kTranslatedBit : 0));
    s->XferByte(flags);
    if (!fUnits) return;
    int32 count = int32(fUnits->size());
    s->XferCount(count, 2, "QRString units");
    for (char16_t c : *fUnits) {
      int16 unit = int16(c);
      s->XferInt16(unit);
    }
    return;
  }

  uint8 flags = 0;
  s->XferByte(flags);
  if (!s->IsOk()) return;
  if (flags & ~(kHasText | kTranslatableBit | kTranslatedBit)) {
    s->SetFailure(StreamState::kCorrupt, "QRString flags " + std::to_string(flags) + ", expected 0 to 7");
    return;
  }
  // Read into a local, so that a failure part-way leaves this string's text and flags as they
  // were.
  std::optional<std::u16string> units;
  if (flags & kHasText) {
    int32 count = 0;
    if (!s->XferCount(count, 2, "QRString units")) return;
    std::u16string read(size_t(count), u'\0');
    for (char16_t& c : read) {
      int16 unit = 0;
      s->XferInt16(unit);
      c = char16_t(uint16(unit));
    }
    if (!s->IsOk()) return;
    units = std::move(read);
  }
  fUnits = std::move(units);
  fTranslatable = (flags & kTranslatableBit) != 0;
  fTranslated = (flags & kTranslatedBit) != 0;
}

// Null and empty compare equal, and the translation flags do not count.
bool operator==(const QRString& a, const QRString& b) { return a.Units() == b.Units(); }

bool operator<(const QRString& a, const QRString& b) { return a.Units() < b.Units(); }

namespace StringUtils {

// Replaces "^1" to "^9" in one pass. Inserted text is not searched again, so a parameter that
// contains "^2" stays as given. Only one digit is read: "^10" is parameter 1 followed by "0".
void ReplaceStringParameters(QRString* s, const QRString& p1, const QRString& p2, const QRString& p3,
                             const QRString& p4, const QRString& p5, const QRString& p6, const QRString& p7,
                             const QRString& p8, const QRString& p9) {
  if (!s || s->IsNull()) return;
  const QRString* params[9] = {&p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, &p9};
  const std::u16string& in = s->Units();
  // Built apart from the input, because `in` refers to the string's own units and a parameter may
  // be the same string.
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char16_t c = in[i];
    if (c == u'^' && i + 1 < in.size() && in[i + 1] >= u'1' && in[i + 1] <= u'9') {
      const QRString* p = params[in[i + 1] - u'1'];
      if (!p->IsNull()) {
        out += p->Units();
        ++i;
        continue;
      }
    }
    // A marker whose parameter is null is copied as it stands, so a later call can still fill it.
    out += c;
  }
  s->SetUnits(std::move(out));
}

}  // namespace StringUtils

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const uint8*>(utf8.data());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    const uint8 b = p[i];
    uint32 cp = 0;
    size_t len = 0;
    uint32 min = 0;
    if (b < 0x80) {
      // A run of ASCII (most text is) goes in at once.
      size_t end = i + 1;
      while (end < n && p[end] < 0x80) ++end;
      const size_t at = out.size();
      out.resize(at + (end - i));
      for (size_t k = i; k < end; ++k) out[at + (k - i)] = char16_t(p[k]);
      i = end;
      continue;
    }
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. `min` is the
    // smallest code point that needs the given length, which exposes overlong forms with the other
    // leads.
    if (b >= 0xC2 && b <= 0xDF) {
      cp = b & 0x1F;
      len = 2;
      min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0F;
      len = 3;
      min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07;
      len = 4;
      min = 0x10000;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t k = 1;
    // Stops at the first byte that is no continuation, so that byte is decoded on its own next: E2
    // 82 41 gives U+FFFD and then "A", while E2 82 AC gives U+20AC.
    for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
    if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // One replacement for the bad lead and the continuation bytes read with it.
      out += kReplacement;
      i += k;
      continue;
    }
    // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits give D83D and
    // lower ten bits DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
    i += len;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    uint32 cp = units[i];
    // A high surrogate joins only with a low one right after it: D83D DE00 gives U+1F600. A
    // surrogate left alone becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      cp = ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00) + 0x10000;
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Text that already contains a properly encoded U+FFFD is valid, since it comes back as the same
// bytes.
bool IsValidUtf8(std::string_view utf8) {
  // Every fault becomes U+FFFD, whose bytes differ from the faulty ones, so only valid text survives
  // the round trip unchanged.
  return Utf16ToUtf8(Utf8ToUtf16(utf8)) == utf8;
}
