// The process-wide locale setting.
#include "host/Locale.h"

#include <mutex>

namespace {

// Keeps one locale setting for the whole process behind a mutex. The lock is held only while the
// settings are copied in or out, and the single-value getters go through GetCurrent().
struct CurrentLocale {
  std::mutex mutex;
  LocaleSettings settings;
};

CurrentLocale& Current() {
  static CurrentLocale current;
  return current;
}

}  // namespace

LocaleSettings WLocaleSetting::GetCurrent() {
  CurrentLocale& c = Current();
  std::lock_guard lock(c.mutex);
  return c.settings;
}

void WLocaleSetting::SetCurrent(const LocaleSettings& settings) {
  CurrentLocale& c = Current();
  std::lock_guard lock(c.mutex);
  c.settings = settings;
}

// Two getter calls may see different settings if SetCurrent() runs between them.
QRLocaleId WLocaleSetting::GetLocale() { return GetCurrent().id; }
std::string WLocaleSetting::GetLanguageWord() { return GetCurrent().languageWord; }
TextChar WLocaleSetting::GetDecimalSeparator() { return GetCurrent().decimalSeparator; }
TextChar WLocaleSetting::GetThousandsSeparator() { return GetCurrent().thousandsSeparator; }
