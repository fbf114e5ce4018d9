// The package options on the session workspace: defaults, undoable setters that always record a
// step, and the stream order.
#include "PackageTestSession.h"

#include "host/CmdUtils.h"
#include "host/MemoryStream.h"
#include "package/IVeluPrefs.h"

namespace packagetest {
namespace {

using Getter = bool16 (IVeluPrefs::*)() const;
using Setter = void (IVeluPrefs::*)(bool16);

// Pairs one option's getter with its own setter, so a test can run the same checks over the whole
// table. A getter placed beside another option's setter would still compile; the undo test below
// catches that.
struct OptionCase {
  const char* name;
  Getter get;
  Setter set;
  // Serves both as the expected value on a fresh workspace and as the value the tests invert to
  // get a real change.
  bool16 byDefault;
};

// Every option, in the interface's order, with its default.
const OptionCase kOptions[] = {
    {"CopyFonts", &IVeluPrefs::GetCopyFonts, &IVeluPrefs::SetCopyFonts, kTrue},
    {"CopyLinkedGraphics", &IVeluPrefs::GetCopyLinkedGraphics, &IVeluPrefs::SetCopyLinkedGraphics, kTrue},
    {"UpdateGraphicLinks", &IVeluPrefs::GetUpdateGraphicLinks, &IVeluPrefs::SetUpdateGraphicLinks, kTrue},
    {"IncludeHiddenContent", &IVeluPrefs::GetIncludeHiddenContent, &IVeluPrefs::SetIncludeHiddenContent, kFalse},
    {"ViewReport", &IVeluPrefs::GetViewReport, &IVeluPrefs::SetViewReport, kFalse},
    {"IncludeQLML", &IVeluPrefs::GetIncludeQLML, &IVeluPrefs::SetIncludeQLML, kTrue},
    {"IncludePDF", &IVeluPrefs::GetIncludePDF, &IVeluPrefs::SetIncludePDF, kTrue},
    {"OverrideHostPreference", &IVeluPrefs::GetOverrideHostPreference, &IVeluPrefs::SetOverrideHostPreference,
     kFalse},
    {"BookCopyFonts", &IVeluPrefs::GetBookCopyFonts, &IVeluPrefs::SetBookCopyFonts, kTrue},
    {"BookCopyLinkedGraphics", &IVeluPrefs::GetBookCopyLinkedGraphics, &IVeluPrefs::SetBookCopyLinkedGraphics,
     kTrue},
    {"BookUpdateGraphicLinks", &IVeluPrefs::GetBookUpdateGraphicLinks, &IVeluPrefs::SetBookUpdateGraphicLinks,
     kTrue},
    {"BookIncludeHiddenContent", &IVeluPrefs::GetBookIncludeHiddenContent,
     &IVeluPrefs::SetBookIncludeHiddenContent, kFalse},
    {"BookViewReport", &IVeluPrefs::GetBookViewReport, &IVeluPrefs::SetBookViewReport, kFalse},
    {"BookOverrideHostPreference", &IVeluPrefs::GetBookOverrideHostPreference,
     &IVeluPrefs::SetBookOverrideHostPreference, kFalse},
    {"PreflightIncludeHidden", &IVeluPrefs::GetPreflightIncludeHidden, &IVeluPrefs::SetPreflightIncludeHidden,
     kTrue},
    {"PreflightLinksProblemsOnly", &IVeluPrefs::GetPreflightLinksProblemsOnly,
     &IVeluPrefs::SetPreflightLinksProblemsOnly, kFalse},
    {"PreflightFontsProblemsOnly", &IVeluPrefs::GetPreflightFontsProblemsOnly,
     &IVeluPrefs::SetPreflightFontsProblemsOnly, kFalse},
    {"BookPreflightIncludeHidden", &IVeluPrefs::GetBookPreflightIncludeHidden,
     &IVeluPrefs::SetBookPreflightIncludeHidden, kFalse},
    {"BookPreflightLinksProblemsOnly", &IVeluPrefs::GetBookPreflightLinksProblemsOnly,
     &IVeluPrefs::SetBookPreflightLinksProblemsOnly, kFalse},
    {"BookPreflightFontsProblemsOnly", &IVeluPrefs::GetBookPreflightFontsProblemsOnly,
     &IVeluPrefs::SetBookPreflightFontsProblemsOnly, kFalse},
};

// Writes the options through ReadWrite and reads the raw bytes back two at a time, so the result
// shows the stream's order without relying on the reading side of ReadWrite.
std::vector<int16> StreamedValues(IVeluPrefs* prefs) {
  MemoryWriteStream out;
  prefs->ReadWrite(&out, kInvalidImpl);
  MemoryReadStream in(out.GetBytes());
  std::vector<int16> values;
  while (in.GetRemaining() >= 2) {
    int16 v = 0;
    in.XferInt16(v);
    values.push_back(v);
  }
  // A leftover odd byte would mean something other than 16-bit values was written. EXPECT is used
  // because ASSERT needs a function that returns void.
  EXPECT_EQ(in.GetRemaining(), 0u);
  return values;
}

// The first three tests expect each workspace to start at its defaults.
class VeluPrefsTest : public PackageTest {};

TEST_F(VeluPrefsTest, FreshWorkspaceHasTheDefaults) {
  // True for options 1, 2, 3, 6, 7, 9, 10, 11 and 15, false for the rest.
  InterfacePtr<IVeluPrefs> prefs = OnWorkspace<IVeluPrefs>();
  ASSERT_TRUE(prefs);
  for (const OptionCase& c : kOptions) EXPECT_EQ(((*prefs).*c.get)(), c.byDefault) << c.name;
}

TEST_F(VeluPrefsTest, EverySetterIsOneUndoStepEvenWithoutAChange) {
  // Each setter stores its own option only and leaves one undo step, also when it sets the value the
  // option has; undo puts the option back.
  InterfacePtr<IVeluPrefs> prefs = OnWorkspace<IVeluPrefs>();
  ASSERT_TRUE(prefs);
  IDataBase* db = WorkspaceDataBase();
  for (const OptionCase& c : kOptions) {
    // Taken afresh for each option, because steps from earlier passes may still be on the stack.
    const int32 steps = CmdUtils::GetUndoStepCount(db);
    ((*prefs).*c.set)(c.byDefault);
    EXPECT_EQ(CmdUtils::GetUndoStepCount(db), steps + 1) << c.name << ": same value";
    ((*prefs).*c.set)(c.byDefault ? kFalse : kTrue);
    EXPECT_EQ(CmdUtils::GetUndoStepCount(db), steps + 2) << c.name;
    for (const OptionCase& other : kOptions) {
      // Comparing addresses works because both loops take references into kOptions; a copy would
      // never match.
      const bool16 expected = &other == &c ? (c.byDefault ? kFalse : kTrue) : other.byDefault;
      EXPECT_EQ(((*prefs).*other.get)(), expected) << c.name << " changed " << other.name;
    }
    // Takes back only the second of the two steps. The next pass expects the other options at
    // their defaults, so a failed undo ends the test here.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(((*prefs).*c.get)(), c.byDefault) << c.name << " after undo";
  }
  // Holds even though every option is back at its default value.
  EXPECT_TRUE(db->IsModified());
}

// The option numbers in these comments are one-based rows of kOptions: 17 is
// PreflightFontsProblemsOnly, for example.
TEST_F(VeluPrefsTest, StreamHoldsTheTwentyValuesInStreamOrder) {
  // Defaults stream as 1,1,1,0,0,1,1,0, then 17, 16, 15, then 9-14, then 20, 19, 18.
  InterfacePtr<IVeluPrefs> prefs = OnWorkspace<IVeluPrefs>();
  ASSERT_TRUE(prefs);
  EXPECT_EQ(StreamedValues(prefs), (std::vector<int16>{1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
  // One option of each block changed shows where each block sits.
  prefs->SetPreflightFontsProblemsOnly(kTrue);   // 17 -> position 9
  // Eight values, then three, come before the block 9-14, and 14 is sixth in it: 8 + 3 + 6 = 17.
  prefs->SetBookOverrideHostPreference(kTrue);   // 14 -> position 17
  // The last block runs backwards, so 18 closes the stream.
  prefs->SetBookPreflightIncludeHidden(kTrue);   // 18 -> position 20
  EXPECT_EQ(StreamedValues(prefs), (std::vector<int16>{1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1}));
}

TEST_F(VeluPrefsTest, ReadingAStreamSetsEveryOptionAndAShortOneNone) {
  // A stream of twenty values is read in stream order; one cut short leaves the options alone.
  InterfacePtr<IVeluPrefs> prefs = OnWorkspace<IVeluPrefs>();
  ASSERT_TRUE(prefs);
  MemoryWriteStream out;
  // Each value is the opposite of the default at its stream position, so an option the reader
  // skipped would keep its default and fail below.
  for (int16 v : {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}) out.XferInt16(v);
  MemoryReadStream in(out.GetBytes());
  prefs->ReadWrite(&in, kInvalidImpl);
  ASSERT_TRUE(in.IsOk());
  for (const OptionCase& c : kOptions) EXPECT_NE(((*prefs).*c.get)(), c.byDefault) << c.name;

  // Ten bytes hold just the first five values: 0, 0, 0, 1, 1.
  std::vector<uint8> shortBytes(out.GetBytes().begin(), out.GetBytes().begin() + 10);
  MemoryReadStream cut(shortBytes);
  // The full stream left this option false and the short one begins with 0. Set to true, it shows
  // whether a value read before the stream ran out was stored.
  prefs->SetCopyFonts(kTrue);
  prefs->ReadWrite(&cut, kInvalidImpl);
  EXPECT_FALSE(cut.IsOk());
  EXPECT_EQ(prefs->GetCopyFonts(), kTrue);
  // Still true from the full stream; falling back to the defaults on failure would make it false.
  EXPECT_EQ(prefs->GetViewReport(), kTrue);
}

}  // namespace
}  // namespace packagetest
