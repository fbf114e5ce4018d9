// The sections' shared pieces: which font files the fonts pass copied (also under the next free
// name), and the key tables at and past their ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ReportTestSession.h"
#include "reports/ReportKeys.h"
#include "reports/SectionHelpers.h"

namespace {

namespace fs = std::filesystem;
using namespace reports;
using reportstest::ReportTest;

// Exercises the copied-font check against real files in a temporary folder, and the key lookups
// with plain numbers at their limits. The class adds nothing of its own; it gives these tests the
// session and TempFolder of ReportTest.
class SectionHelpersTest : public ReportTest {};

TEST_F(SectionHelpersTest, AFontFileCopiedUnderTheNextFreeNameCountsOnlyWithTheSameBytes) {
  const fs::path dir = TempFolder();
  // Against Face.ttf, "Face 1" matches in bytes and numbered name, "Face 2" only in name, and
  // "Facet" only in bytes.
  std::ofstream(dir / "Face.ttf") << "outline";
  std::ofstream(dir / "Face 1.ttf") << "outline";
  std::ofstream(dir / "Face 2.ttf") << "another";
  std::ofstream(dir / "Facet.ttf") << "outline";
  const QLFile source(dir / "Face.ttf");
  ZorpVector<QLFile> copied;
  EXPECT_FALSE(WasCopied(source, copied));
  copied.push_back(QLFile(dir / "Face 2.ttf"));
  copied.push_back(QLFile(dir / "Facet.ttf"));
  EXPECT_FALSE(WasCopied(source, copied)) << "other bytes, another name";
  // The two entries that do not match stay ahead of this one, so the search has to go on past
  // them.
  copied.push_back(QLFile(dir / "Face 1.ttf"));
  EXPECT_TRUE(WasCopied(source, copied));
  // An identical file name is enough although the folders differ.
  EXPECT_TRUE(WasCopied(QLFile("/elsewhere/Face 2.ttf"), {QLFile(dir / "Face 2.ttf")})) << "its own name";
}

TEST_F(SectionHelpersTest, KeyTablesAtAndPastTheirEnds) {
  struct Case {
    const char* got;
    const char* expected;
  } cases[] = {
      {FontTypeKey(4), keys::kVeluOCF},           {FontTypeKey(9), keys::kVeluOCF},
      {FontTypeKey(10), keys::kVeluUnknownType},  {FontStatusKey(4), keys::kVuEmbedded},
      {FontStatusKey(6), keys::kVuUnknownStatus}, {LinkStatusKey(3, 0), keys::kVuEmbedded},
      {LinkStatusKey(1, 3), keys::kVuNotAvail},   {LinkStatusKey(1, 9), keys::kVuNotAvail},
      {ProfileStatusKey(3), keys::kVuPresent},    {ProfileStatusKey(4), keys::kVuNotAvail},
  };
  // Compares characters, so equal keys at different addresses also pass.
  for (const Case& c : cases) EXPECT_STREQ(c.got, c.expected);
}

}  // namespace
