// WLocaleSetting: the process-wide locale, its defaults and the scoped override.
#include "host/Locale.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleTest, DefaultsAreUsEnglish) {
  // Without a change the locale is en_US with "." and ",", a Roman feature set and script.
  EXPECT_EQ(WLocaleSetting::GetLanguageWord(), "en_US");
  EXPECT_EQ(WLocaleSetting::GetDecimalSeparator(), u'.');
  EXPECT_EQ(WLocaleSetting::GetThousandsSeparator(), u',');
  const QRLocaleId id = WLocaleSetting::GetLocale();
  EXPECT_EQ(id.GetFeatureSet(), 0x0100);
  EXPECT_EQ(id.GetUIScript(), kRomanScript);
  EXPECT_FALSE(id.IsProductFS(512));
}

TEST(LocaleTest, ScopedLocaleSetsAndRestores) {
  // A scoped locale is seen by every reader and the previous one comes back after it.
  LocaleSettings french;
  french.languageWord = "fr_FR";
  french.decimalSeparator = u',';
  french.thousandsSeparator = u' ';
  french.id = QRLocaleId(0x0201, 1, 3);
  {
    ScopedLocale scoped(french);
    EXPECT_EQ(WLocaleSetting::GetLanguageWord(), "fr_FR");
    EXPECT_EQ(WLocaleSetting::GetDecimalSeparator(), u',');
    EXPECT_TRUE(WLocaleSetting::GetLocale().IsProductFS(512));
    EXPECT_EQ(WLocaleSetting::GetLocale().GetFeatureSet() & 0xFF00, 0x0200);
    EXPECT_EQ(WLocaleSetting::GetLocale().GetUIScript(), 1);
  }
  EXPECT_EQ(WLocaleSetting::GetLanguageWord(), "en_US");
  EXPECT_EQ(WLocaleSetting::GetDecimalSeparator(), u'.');
}

}  // namespace
