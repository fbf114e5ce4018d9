// The values set up when the library loads.
#include <gtest/gtest.h>

#include <thread>

#include "plugin/PreflightGlobals.h"

namespace {

TEST(PreflightGlobalsTest, KeysAreUntranslatedTranslatableTexts) {
  // Each key holds its text, stays translatable and is not yet translated.
  struct Case {
    const QRString& value;
    const char* text;
  };
  const Case cases[] = {
      {preflight::DefaultProfileNameKey(), "kDefaultProfileName"},
      {preflight::DefaultProfileDescriptionKey(), "kDefaultProfileDescription"},
      {preflight::NewProfileNameKey(), "kNewProfileName"},
      {preflight::PackageLinksFolderName(), "Links"},
      {preflight::PackageFontsFolderName(), "Document fonts"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.GetUTF8String(), c.text);
    EXPECT_TRUE(c.value.IsTranslatable()) << c.text;
    EXPECT_FALSE(c.value.HasTranslated()) << c.text;
  }
}

TEST(PreflightGlobalsTest, ThreadKeyIsAHostKeyWithDefaultOne) {
  // The key is allocated from the host when the library loads and reads 1 where it was never set.
  const QLThreading::ThreadLocalKey key = preflight::PackageInventoryThreadKey();
  EXPECT_NE(key, QLThreading::kInvalidThreadLocalKey);
  QLThreading::ThreadLocalValue seen = 0;
  std::thread([&seen, key] { seen = QLThreading::PublicThreadLocalStorageGetValue(key); }).join();
  EXPECT_EQ(seen, 1);
}

TEST(PreflightGlobalsTest, ThreadFlagDefaultsToTrueAndIsPerThread) {
  // A thread that never set the flag reads 1; a value set on one thread is not seen on another.
  bool fresh = false;
  std::thread([&fresh] { fresh = preflight::GetPackageInventoryThreadFlag(); }).join();
  EXPECT_TRUE(fresh);

  bool readThere = true;
  std::thread([&readThere] {
    preflight::SetPackageInventoryThreadFlag(false);
    readThere = preflight::GetPackageInventoryThreadFlag();
  }).join();
  EXPECT_FALSE(readThere);
  EXPECT_TRUE(preflight::GetPackageInventoryThreadFlag());

  preflight::SetPackageInventoryThreadFlag(false);
  EXPECT_FALSE(preflight::GetPackageInventoryThreadFlag());
  preflight::SetPackageInventoryThreadFlag(true);
  EXPECT_TRUE(preflight::GetPackageInventoryThreadFlag());
}

}  // namespace
