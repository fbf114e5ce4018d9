// The host's locale: the user-interface locale ID, the language word and the number separators,
// one process-wide setting that the host (and tests) can change.
#pragma once

#include <string>

#include "host/Types.h"

// Script systems of the user interface (QRLocaleId::GetUIScript).
constexpr int32 kRomanScript = 0;

// Product feature sets, the high byte of a locale ID's first word.
constexpr uint16 kRomanFS = 0x0100;

// Identifies a locale: its first 16-bit word carries the product feature set in its high byte (and
// a variant in its low byte); then the script system of the user interface and the language.
class QUILL_HOST_API QRLocaleId {
 public:
  constexpr QRLocaleId() = default;
  constexpr QRLocaleId(uint16 featureSet, int32 uiScript, uint16 language)
      : fFeatureSet(featureSet), fUIScript(uiScript), fLanguage(language) {}

  constexpr uint16 GetFeatureSet() const { return fFeatureSet; }
  constexpr int32 GetUIScript() const { return fUIScript; }
  constexpr uint16 GetLanguage() const { return fLanguage; }
  // Whether the product feature set is `fs` (compared on the high byte of the first word).
  constexpr bool IsProductFS(uint16 fs) const { return (fFeatureSet & 0xFF00) == (fs & 0xFF00); }

  friend constexpr bool operator==(const QRLocaleId&, const QRLocaleId&) = default;

 private:
  uint16 fFeatureSet = kRomanFS;
  int32 fUIScript = kRomanScript;
  uint16 fLanguage = 0;
};

// Everything the process-wide locale holds.
struct QUILL_HOST_API LocaleSettings {
  QRLocaleId id;
  std::string languageWord = "en_US";
  TextChar decimalSeparator = u'.';
  TextChar thousandsSeparator = u',';

  friend bool operator==(const LocaleSettings&, const LocaleSettings&) = default;
};

class QUILL_HOST_API WLocaleSetting {
 public:
  // The user-interface locale.
  static QRLocaleId GetLocale();
  // "en_US" style: language, underscore, region.
  static std::string GetLanguageWord();
  static TextChar GetDecimalSeparator();
  static TextChar GetThousandsSeparator();
  static LocaleSettings GetCurrent();

  // Host-internal: replaces the process-wide locale (the session at start-up, tests).
  static void SetCurrent(const LocaleSettings& settings);
};

// Host-internal, for tests: sets a locale for its lifetime and puts the previous one back.
class QUILL_HOST_API ScopedLocale {
 public:
  explicit ScopedLocale(const LocaleSettings& settings) : fSaved(WLocaleSetting::GetCurrent()) {
    WLocaleSetting::SetCurrent(settings);
  }
  ~ScopedLocale() { WLocaleSetting::SetCurrent(fSaved); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  LocaleSettings fSaved;
};
