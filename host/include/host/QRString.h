// The host's user-visible string: UTF-16 units with a translatable flag and a translated flag.
// A null string (never set) is distinct from an empty one.
#pragma once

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
  const std::u16string& Units() const;
  std::string GetUTF8String() const;

  bool IsTranslatable() const { return fTranslatable; }
  void SetTranslatable(bool translatable) { fTranslatable = translatable; }
  bool HasTranslated() const { return fTranslated; }
  void SetTranslated(bool translated = true) { fTranslated = translated; }

  // Replaces the text with the translation of its key (the whole key, every blank kept) when it is
  // translatable and not yet translated; a key with no entry stays as it is and is recorded as a miss.
  void Translate();
  // Sets the text from a key given as UTF-8: translatable, not translated.
  void SetKey(std::string_view utf8Key);

  void SetXString(const char16_t* units, int32 count);
  void SetString(std::string_view utf8);
  void Append(const QRString& other);
  void Append(std::string_view utf8);
  void AppendW(const WideString& w);
  void AppendNumber(int64 n);
  void AppendNumber(double value, int32 decimals);
  // The leading integer of the text; nullopt when it does not start with one.
  std::optional<int32> AsNumber() const;
  std::optional<double> GetAsDouble() const;
  void ToLower();
  void clear();

  // -1, 0, 1 on the characters only; with caseSensitive false, ASCII letters compare folded.
  int32 Compare(bool caseSensitive, const QRString& other) const;

  // The host's stream form: null flag, unit count, units, translatable and translated flags.
  void ReadWrite(IQRStream* s);

  // Equality and order look at the characters only (a null string equals an empty one).
  friend bool operator==(const QRString& a, const QRString& b);
  friend bool operator<(const QRString& a, const QRString& b);

 private:
  std::optional<std::u16string> fUnits;
  bool fTranslatable = false;
  bool fTranslated = false;
};

namespace StringUtils {
// Fills ^1 .. ^9 in one pass: a value that itself contains "^2" is never scanned again.
QUILL_HOST_API void ReplaceStringParameters(QRString* s, const QRString& p1, const QRString& p2 = {},
                                            const QRString& p3 = {}, const QRString& p4 = {},
                                            const QRString& p5 = {}, const QRString& p6 = {},
                                            const QRString& p7 = {}, const QRString& p8 = {},
                                            const QRString& p9 = {});
}  // namespace StringUtils

// UTF-8 <-> UTF-16 helpers for the edges (files, scripts, reports).
QUILL_HOST_API std::u16string Utf8ToUtf16(std::string_view utf8);
QUILL_HOST_API std::string Utf16ToUtf8(std::u16string_view units);
