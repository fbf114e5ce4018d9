// The host's user-visible string: UTF-16 units with a translatable flag and a translated flag.
// A null string (never set) is distinct from an empty one.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/Types.h"

class IQRStream;
class WideString;

class QUILL_HOST_API QRString {
 public:
  enum class TranslateDuringCall : int32 { kNo = 0, kYes = 1 };

  // The null string.
  QRString() = default;
  // A key or text given as UTF-8. With kYes the text is translated at once through the string
  // tables and marked translated; with kNo it stays a key (translatable, not yet translated).
  QRString(std::string_view utf8, TranslateDuringCall translate);
  // Literal text that is not a key: not translatable.
  explicit QRString(std::string_view utf8);
  explicit QRString(std::u16string units);
  explicit QRString(const WideString& w);

  bool IsNull() const { return !fUnits.has_value(); }
  bool IsEmpty() const { return !fUnits || fUnits->empty(); }
  int32 CharCount() const { return fUnits ? int32(fUnits->size()) : 0; }
  // The units; an empty text for the null string.
  const std::u16string& Units() const;
  std::string GetUTF8String() const;
  // The unit at `index`; 0 outside the text.
  TextChar GetChar(int32 index) const;

  bool IsTranslatable() const { return fTranslatable; }
  void SetTranslatable(bool translatable) { fTranslatable = translatable; }
  bool HasTranslated() const { return fTranslated; }
  void SetTranslated(bool translated = true) { fTranslated = translated; }

  // Replaces the text with the translation of its key (the whole key, every blank kept) when it is
  // translatable and not yet translated, and marks it translated. A key with no entry stays as it
  // is and is recorded as a miss (StringTable::GetMissedKeys); it is marked translated all the
  // same, so that showing it again does not look it up again. Null and empty strings are left alone.
  void Translate();
  // Sets the text from a key given as UTF-8: translatable; with kYes translated at once.
  void SetKey(std::string_view utf8Key, TranslateDuringCall translate = TranslateDuringCall::kNo);

  // These replace the characters and keep both flags.
  void SetXString(const char16_t* units, int32 count);
  void SetString(std::string_view utf8);
  void SetUnits(std::u16string units);

  // Appending to the null string makes it a text. Flags are kept.
  void Append(const QRString& other);
  void Append(std::string_view utf8);
  void AppendW(const WideString& w);
  void AppendW(std::u16string_view units);
  void AppendW(TextChar c);
  void AppendNumber(int64 n);
  // Appends `value` rounded half away from zero to `precision` decimals (clamped to 0..15).
  // keepTrailingZeros: 101 with precision 1 is "101.0" rather than "101". localSeparator: the
  // current locale's decimal separator in place of ".". A value that rounds to zero has no sign.
  void AppendNumber(double value, int32 precision, bool16 keepTrailingZeros = kFalse,
                    bool16 localSeparator = kFalse);
  // A real needs a precision: appending one as an integer would drop its fraction unnoticed.
  template <std::floating_point F>
  void AppendNumber(F) = delete;

  // The number written as text, not translatable (same rules as AppendNumber).
  static QRString AsNumber(int64 n);
  static QRString AsNumber(double value, int32 precision, bool16 keepTrailingZeros = kFalse,
                           bool16 localSeparator = kFalse);
  template <std::floating_point F>
  static QRString AsNumber(F) = delete;

  // The leading integer of the text: blanks, an optional sign, then digits ("12abc" gives 12).
  // nullopt when no digit follows, and when the number does not fit in 32 bits.
  std::optional<int32> AsNumber() const;
  std::optional<int32> GetAsNumber() const { return AsNumber(); }
  // The whole text read as a real ("12", "-1.5", "2e3"; blanks around it are allowed, the decimal
  // point is "."); nullopt when anything else is there.
  std::optional<double> GetAsDouble() const;

  // Lower-cases letters of Latin, Greek and Cyrillic scripts; other units stay.
  void ToLower();
  // Back to the null string; the flags are kept.
  void clear();

  // Position of the first `c` at or after `from`, -1 when there is none.
  int32 IndexOf(TextChar c, int32 from = 0) const;
  // Position of the first occurrence of `part`, -1 when there is none; an empty part is at 0.
  int32 IndexOf(const QRString& part, int32 from = 0) const;
  bool Contains(const QRString& part) const { return IndexOf(part) >= 0; }
  // The text from `pos` for `count` units (clipped to the text), with this string's flags.
  QRString Substring(int32 pos, int32 count = -1) const;
  // Removes `count` units from `pos` (clipped); count -1 removes up to the end.
  void Remove(int32 pos, int32 count = -1);
  void Insert(int32 pos, const QRString& part);

  // -1, 0, 1 on the characters only (the null string reads as empty). With caseSensitive false,
  // letters compare after ToLower's folding.
  int32 Compare(bool caseSensitive, const QRString& other) const;

  // The host's stream form: one byte of flags (1 has text, 2 translatable, 4 translated), then,
  // when there is text, the unit count (32 bits) and the units (16 bits each). A bad flag byte or
  // count marks the stream corrupt and leaves the string unchanged.
  void ReadWrite(IQRStream* s);

  // Equality and order look at the characters only (a null string equals an empty one).
  friend bool operator==(const QRString& a, const QRString& b);
  friend bool operator<(const QRString& a, const QRString& b);

 private:
  std::u16string& MutableUnits();

  std::optional<std::u16string> fUnits;
  bool fTranslatable = false;
  bool fTranslated = false;
};

template <>
struct std::hash<QRString> {
  std::size_t operator()(const QRString& s) const noexcept { return std::hash<std::u16string>{}(s.Units()); }
};

namespace StringUtils {
// Fills ^1 .. ^9 in one pass: a value that itself contains "^2" is never scanned again. A marker
// whose parameter is null stays as it is (so a caller that gives fewer values than the text has
// markers leaves the rest visible); an empty parameter removes its marker. "^" followed by
// anything but 1..9 stays. The flags of `s` are kept; a null `s` stays null.
QUILL_HOST_API void ReplaceStringParameters(QRString* s, const QRString& p1, const QRString& p2 = {},
                                            const QRString& p3 = {}, const QRString& p4 = {},
                                            const QRString& p5 = {}, const QRString& p6 = {},
                                            const QRString& p7 = {}, const QRString& p8 = {},
                                            const QRString& p9 = {});
}  // namespace StringUtils

// UTF-8 <-> UTF-16 helpers for the edges (files, scripts, reports). Ill-formed input (a bad UTF-8
// sequence, an unpaired surrogate) becomes U+FFFD; the report writers that must refuse it decode
// on their own.
QUILL_HOST_API std::u16string Utf8ToUtf16(std::string_view utf8);
QUILL_HOST_API std::string Utf16ToUtf8(std::u16string_view units);
// Whether `utf8` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
QUILL_HOST_API bool IsValidUtf8(std::string_view utf8);
