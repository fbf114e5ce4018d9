// GlobalTime and QLTime: the 1601 tick count, file-time conversion and date and time texts.
#include "host/GlobalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "host/Locale.h"

namespace {

// Runs in UTC so that the texts do not depend on the machine's time zone.
class GlobalTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) fSavedTZ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (fSavedTZ) {
      setenv("TZ", fSavedTZ->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  static LocaleSettings Language(const char* word) {
    LocaleSettings s;
    s.languageWord = word;
    return s;
  }

 private:
  std::optional<std::string> fSavedTZ;
};

std::string Date(const GlobalTime& t, bool16 longForm) {
  QRString s;
  t.DateToString(&s, longForm);
  return s.GetUTF8String();
}

std::string Time(const GlobalTime& t, bool16 withSeconds) {
  QRString s;
  t.TimeToString(&s, withSeconds);
  return s.GetUTF8String();
}

TEST_F(GlobalTimeTest, FileSecondsBecomeTicksSince1601) {
  // (s + 11644473600) x 10000000: the Unix epoch is 116444736000000000.
  EXPECT_EQ(GlobalTime::FromUnixSeconds(0).GetTime(), 116444736000000000LL);
  EXPECT_EQ(GlobalTime::FromUnixSeconds(1).GetTime(), 116444736010000000LL);
  EXPECT_EQ(GlobalTime::FromUnixSeconds(1798373109).GetUnixSeconds(), 1798373109);
  EXPECT_EQ(GlobalTime(116444735995000000LL).GetUnixSeconds(), -1);
  EXPECT_EQ(GlobalTime().GetTime(), 0);
  EXPECT_LT(GlobalTime::FromUnixSeconds(5), GlobalTime::FromUnixSeconds(6));
}

TEST_F(GlobalTimeTest, DatesAndTimesInTheLocalesForm) {
  // 2026-12-27 15:05:09 UTC, a Sunday, in each style of locale.
  const GlobalTime t = GlobalTime::FromUnixSeconds(1798383909);
  struct Case {
    const char* language;
    const char* shortDate;
    const char* longDate;
    const char* time;
    const char* timeWithSeconds;
  };
  const Case cases[] = {
      {"en_US", "12/27/2026", "Sunday, December 27, 2026", "3:05 PM", "3:05:09 PM"},
      {"en_GB", "27/12/2026", "Sunday, 27 December 2026", "15:05", "15:05:09"},
      {"de_DE", "2026-12-27", "2026-12-27", "15:05", "15:05:09"},
  };
  for (const Case& c : cases) {
    ScopedLocale locale(Language(c.language));
    EXPECT_EQ(Date(t, kFalse), c.shortDate) << c.language;
    EXPECT_EQ(Date(t, kTrue), c.longDate) << c.language;
    EXPECT_EQ(Time(t, kFalse), c.time) << c.language;
    EXPECT_EQ(Time(t, kTrue), c.timeWithSeconds) << c.language;
  }
}

TEST_F(GlobalTimeTest, MidnightNoonAndTheEpochs) {
  // 12-hour times around midnight and noon; the default value is the start of 1601.
  ScopedLocale locale(Language("en_US"));
  EXPECT_EQ(Time(GlobalTime::FromUnixSeconds(0), kFalse), "12:00 AM");
  EXPECT_EQ(Time(GlobalTime::FromUnixSeconds(12 * 3600), kFalse), "12:00 PM");
  EXPECT_EQ(Date(GlobalTime::FromUnixSeconds(0), kTrue), "Thursday, January 1, 1970");
  EXPECT_EQ(Date(QLTime(), kFalse), "1/1/1601");
  QRString text;
  GlobalTime().DateToString(&text);
  EXPECT_FALSE(text.IsTranslatable());
}

TEST_F(GlobalTimeTest, CurrentTimeIsNow) {
  // CurrentTime sets the value to the clock's time, which lies after 2026 began.
  GlobalTime t;
  t.CurrentTime();
  EXPECT_GT(t.GetUnixSeconds(), 1767225600);
  const QLTime copy = t;
  EXPECT_EQ(copy.GetTime(), t.GetTime());
}

}  // namespace
