// The host's time values: a count of 100-nanosecond units since 1 January 1601 (UTC), shown as
// dates and times of the local time zone in the current locale's form.
#pragma once

#include "host/QRString.h"
#include "host/Types.h"

class QUILL_HOST_API GlobalTime {
 public:
  // 100-nanosecond units per second, and the seconds from 1601 to the Unix epoch (1970).
  static constexpr int64 kTicksPerSecond = 10000000;
  static constexpr int64 kSecondsFrom1601To1970 = 11644473600;

  constexpr GlobalTime() = default;
  constexpr explicit GlobalTime(int64 ticks) : fTicks(ticks) {}
  // A file time of `seconds` since 1970.
  static constexpr GlobalTime FromUnixSeconds(int64 seconds) {
    return GlobalTime((seconds + kSecondsFrom1601To1970) * kTicksPerSecond);
  }
  static GlobalTime Now();

  constexpr int64 GetTime() const { return fTicks; }
  void SetTime(int64 ticks) { fTicks = ticks; }
  // Sets the value to now.
  void CurrentTime() { *this = Now(); }
  // Whole seconds since 1970 (rounded down).
  int64 GetUnixSeconds() const;

  // The date of the local time zone, not translatable. en_US: "12/27/2026", long "Sunday,
  // December 27, 2026"; other English locales day first ("27/12/2026", "Sunday, 27 December
  // 2026"); other languages ISO 8601 ("2026-12-27") in both forms.
  void DateToString(QRString* out, bool16 longForm = kFalse) const;
  // The time of day: en_US "3:05 PM", elsewhere "15:05"; with seconds "3:05:09 PM", "15:05:09".
  void TimeToString(QRString* out, bool16 withSeconds = kFalse) const;

  friend constexpr auto operator<=>(const GlobalTime&, const GlobalTime&) = default;

 private:
  int64 fTicks = 0;
};

// The time value of file and link facts; the same count and forms as GlobalTime.
class QUILL_HOST_API QLTime : public GlobalTime {
 public:
  using GlobalTime::GlobalTime;
  constexpr QLTime(const GlobalTime& t) : GlobalTime(t) {}  // NOLINT: the two name one kind of value
};
