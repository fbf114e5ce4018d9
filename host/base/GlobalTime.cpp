// Time values as local dates and times in the locale's form.
#include "host/GlobalTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "host/Locale.h"

namespace {

// Turns a tick count into date and time text. Both formatters take the same path: GetUnixSeconds
// moves the ticks to the 1970 epoch, LocalTimeOf breaks the seconds into calendar fields, and
// StyleOf picks the layout from the current language word. The language is looked up on each call,
// so a later change of locale affects the next string.
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

enum class DateStyle { kUS, kEnglishDayFirst, kISO };

// The exact words are tested before the prefix, or "en_US" would count as day first. "en_GB" gives
// kEnglishDayFirst; "de_DE", or an empty word, gives kISO.
DateStyle StyleOf(const std::string& word) {
  if (word == "en_US" || word == "en") return DateStyle::kUS;
  if (word.rfind("en_", 0) == 0) return DateStyle::kEnglishDayFirst;
  return DateStyle::kISO;
}

std::tm LocalTimeOf(int64 unixSeconds) {
  std::tm tm{};
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  // UTC fields stand in when the local conversion fails.
  if (!localtime_r(&t, &tm)) gmtime_r(&t, &tm);
  return tm;
}

}  // namespace

GlobalTime GlobalTime::Now() {
  using namespace std::chrono;
  const auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  // Ticks count from 1601 and ten of them make a microsecond, hence the shift and the factor 10.
  return GlobalTime(kSecondsFrom1601To1970 * kTicksPerSecond + since1970 * 10);
}

int64 GlobalTime::GetUnixSeconds() const {
  int64 seconds = fTicks / kTicksPerSecond;
  // Division truncates toward zero, so a negative count with a remainder is stepped down to the
  // earlier second: -1 tick gives second -1, not 0.
  if (fTicks % kTicksPerSecond < 0) --seconds;
  return seconds - kSecondsFrom1601To1970;
}

void GlobalTime::DateToString(QRString* out, bool16 longForm) const {
  if (!out) return;
  const std::tm tm = LocalTimeOf(GetUnixSeconds());
  // tm counts years from 1900 and months from 0; kMonths is indexed by the raw tm_mon, while the
  // numeric forms need month. For 7 March 2024 the short forms are 3/7/2024, 07/03/2024 and
  // 2024-03-07.
  const int year = tm.tm_year + 1900;
  const int month = tm.tm_mon + 1;
  char buffer[96];
  switch (StyleOf(WLocaleSetting::GetLanguageWord())) {
    case DateStyle::kUS:
      if (longForm) {
        std::snprintf(buffer, sizeof buffer, "%s, %s %d, %d", kWeekdays[tm.tm_wday], kMonths[tm.tm_mon], tm.tm_mday, year);
      } else {
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d", month, tm.tm_mday, year);
      }
      break;
    case DateStyle::kEnglishDayFirst:
      if (longForm) {
        std::snprintf(buffer, sizeof buffer, "%s, %d %s %d", kWeekdays[tm.tm_wday], tm.tm_mday, kMonths[tm.tm_mon], year);
      } else {
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d", tm.tm_mday, month, year);
      }
      break;
    // Long and short forms are the same here, which avoids English names in other languages.
    case DateStyle::kISO:
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, tm.tm_mday);
      break;
  }
  *out = QRString(std::string_view(buffer));
}

void GlobalTime::TimeToString(QRString* out, bool16 withSeconds) const {
  if (!out) return;
  const std::tm tm = LocalTimeOf(GetUnixSeconds());
  char buffer[48];
  if (StyleOf(WLocaleSetting::GetLanguageWord()) == DateStyle::kUS) {
    // Hours 0 and 12 both show as 12, told apart by the half: 0 is 12 AM, 12 is 12 PM, 13 is 1 PM.
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    const char* half = tm.tm_hour < 12 ? "AM" : "PM";
    if (withSeconds) {
      std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour12, tm.tm_min, tm.tm_sec, half);
    } else {
      std::snprintf(buffer, sizeof buffer, "%d:%02d %s", hour12, tm.tm_min, half);
    }
  } else if (withSeconds) {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", tm.tm_hour, tm.tm_min);
  }
  *out = QRString(std::string_view(buffer));
}
