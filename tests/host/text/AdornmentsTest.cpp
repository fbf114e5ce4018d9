// Composed runs and their adornments (bullets, kenten, ruby) answer their own fonts, whether those
// are missing, and their overprint; the text scanner's attribute set answers the same kenten and ruby.
#include <gtest/gtest.h>

#include <memory>

#include "TextTestSupport.h"
#include "host/IFontFamily.h"
#include "host/IFontReference.h"
#include "host/IKentenAttributes.h"
#include "host/IRubyAttributes.h"
#include "host/ITextModel.h"
#include "host/ITextRunAttributes.h"
#include "host/ITextScanner.h"
#include "host/IWaxIterator.h"
#include "host/IWaxLine.h"
#include "host/IWaxRun.h"
#include "host/IWaxRunAdornment.h"
#include "host/IWaxStrand.h"
#include "host/TextIDs.h"

namespace texttest {
namespace {

// Walks a story's composed lines to the run at a given text index and checks what that run, its
// adornments and the scanner's attribute set say about fonts and overprint. RunAt goes from the
// text model to its wax strand, then line by line and run by run, and the tests ask the run it
// returns for further interfaces. SetAt takes the other path, through the text scanner, without
// touching composed lines. The expected values are tied to the text indices of the fixture that
// SetUp opens, so a change to its text shifts them.
constexpr uint32 kStory = 200;

class AdornmentsTest : public TextDocumentTest {
 protected:
  void SetUp() override { OpenFixture("adorn.qdoc"); }

  // The composed run holding text index `index`.
  InterfacePtr<IWaxRun> RunAt(int32 index) {
    // The strand comes back as a plain unknown, so it is asked for IWaxStrand separately; a story
    // that gives none yields an empty pointer, which the callers' ASSERT_TRUE reports.
    InterfacePtr<ITextModel> model = At<ITextModel>(UID(kStory));
    InterfacePtr<IQRUnknown> strand(model->QueryWaxStrand());
    InterfacePtr<IWaxStrand> wax(strand, kWaxStrandIID);
    if (!wax) return InterfacePtr<IWaxRun>();
    // The iterator is a plain owned object, hence unique_ptr rather than InterfacePtr.
    std::unique_ptr<IWaxIterator> it(wax->NewWaxIterator());
    for (IWaxLine* line = it->GetFirstWaxLine(index); line; line = it->GetNextWaxLine()) {
      for (int32 r = 0; r < line->GetRunCount(); ++r) {
        InterfacePtr<IWaxRun> run(static_cast<IWaxRun*>(line->QueryRun(r)));
        // The range is half open: a run with first index 40 and length 5 holds 40 to 44, and 45
        // belongs to the next run.
        if (run && run->GetFirstIndex() <= index && index < run->GetFirstIndex() + run->GetLength()) return run;
      }
      // Tested after the line's runs: once a line starts beyond the index, later lines cannot hold
      // it either, so the walk stops instead of running to the story's end.
      if (line->GetFirstIndex() > index) break;
    }
    return InterfacePtr<IWaxRun>();
  }
  // Empty when the index lies outside the story, as the last check of this file with 10000 shows.
  InterfacePtr<IQRUnknown> SetAt(int32 index) {
    InterfacePtr<ITextScanner> scanner = At<ITextScanner>(UID(kStory));
    return InterfacePtr<IQRUnknown>(scanner->QueryAttributeSetAt(index, 0));
  }
  // An empty string stands for a UID that leads to no font family, so a failed lookup shows up as
  // a name mismatch and not as a crash.
  std::string FamilyName(UID family) {
    InterfacePtr<IFontFamily> f = At<IFontFamily>(family);
    return f ? f->GetFamilyName().GetUTF8String() : std::string();
  }
};

TEST_F(AdornmentsTest, RunsAnswerTheirFontsAndWhetherTheyAreMissing) {
  struct Case {
    int32 index;
    const char* fontName;  // the face name: the family alone for its regular style
    const char* family;
    const char* style;
    bool missing;
  };
  // "Book" is left out of the face name but "Italic" is kept, giving "Lost Serif Italic". A
  // missing font still answers the name the document asks for, not that of its substitute.
  const Case cases[] = {
      {0, "DejaVu Sans", "DejaVu Sans", "Book", false},
      {45, "DejaVu Sans", "DejaVu Sans", "Book", false},
      {52, "Lost Serif Italic", "Lost Serif", "Italic", true},
  };
  for (const Case& c : cases) {
    InterfacePtr<IWaxRun> run = RunAt(c.index);
    ASSERT_TRUE(run) << c.index;
    InterfacePtr<ITextRunAttributes> attrs(run, kTextRunAttributesIID);
    ASSERT_TRUE(attrs);
    QRString name;
    attrs->GetFontName(&name);
    EXPECT_EQ(name.GetUTF8String(), c.fontName) << c.index;
    EXPECT_FALSE(name.IsTranslatable());
    EXPECT_EQ(bool(attrs->IsFontMissing()), c.missing) << c.index;
    // Holds for the missing font too: it has a usable index, which the scanner lookup below
    // depends on.
    EXPECT_NE(attrs->GetFontIndex(), kInvalidFontIndex);
    // The font index leads back to the same family through the scanner.
    InterfacePtr<ITextScanner> scanner = At<ITextScanner>(UID(kStory));
    InterfacePtr<IQRUnknown> font(scanner->QueryFont(attrs->GetFontIndex(), 0));
    InterfacePtr<IFontReference> ref(font, kFontReferenceIID);
    ASSERT_TRUE(ref) << c.index;
    EXPECT_EQ(FamilyName(ref->GetFontUID()), c.family);
    EXPECT_EQ(ref->GetStyleName().GetUTF8String(), c.style);
  }
}

TEST_F(AdornmentsTest, AdornmentsCarryTheirOwnFontsAndOverprint) {
  struct Case {
    int32 index;
    ClassID cls;
    const char* fontName;
    bool missing;
    int32 overprintFill, overprintStroke;
  };
  // Indices 0 and 12 both expect the same bullet font, and none of the four needs to be a run's
  // first index, because RunAt accepts any index within the run.
  const Case cases[] = {
      {0, kBulletAdornmentBoss, "Gone Numbers", true, 1, 0},
      {12, kBulletAdornmentBoss, "Gone Numbers", true, 1, 0},
      {25, kKentenAdornmentBoss, "Missing Kenten", true, 0, 1},
      {41, kRubyAdornmentBoss, "DejaVu Sans", false, 1, 0},
  };
  for (const Case& c : cases) {
    InterfacePtr<IWaxRun> run = RunAt(c.index);
    ASSERT_TRUE(run) << c.index;
    std::vector<ClassID> classes;
    ASSERT_EQ(run->GetAdornments(&classes), 1) << c.index;
    EXPECT_EQ(classes[0], c.cls);
    IQRUnknown* raw = nullptr;
    // Starts at -1 so that the expected position 0 can only come from the call.
    int32 at = -1;
    ASSERT_TRUE(run->QueryAdornment(c.cls, &raw, &at));
    InterfacePtr<IWaxRunAdornment> adornment(static_cast<IWaxRunAdornment*>(raw));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(adornment->GetAdornmentClass(), c.cls);
    EXPECT_EQ(adornment->GetStoryRef(), Story(kStory));
    // The adornment is placed at the start of its run, whichever index inside the run was looked
    // up.
    EXPECT_EQ(adornment->GetTextIndex(), run->GetFirstIndex());
    EXPECT_GT(adornment->GetPointSize(), 0);
    EXPECT_GT(adornment->GetGlyphCount(), 0) << "set in the fallback face when its own is missing";
    InterfacePtr<ITextRunAttributes> attrs(adornment, kTextRunAttributesIID);
    ASSERT_TRUE(attrs);
    QRString name;
    attrs->GetFontName(&name);
    EXPECT_EQ(name.GetUTF8String(), c.fontName) << c.index;
    EXPECT_EQ(bool(attrs->IsFontMissing()), c.missing) << c.index;
    // Argument 0 asks about the fill and 1 about the stroke; the kenten row, with 0 and 1, is the
    // one that would expose the two being swapped.
    EXPECT_EQ(attrs->GetOverprint(0), c.overprintFill) << c.index;
    EXPECT_EQ(attrs->GetOverprint(1), c.overprintStroke) << c.index;
    // A class the run does not carry answers nothing.
    IQRUnknown* none = reinterpret_cast<IQRUnknown*>(1);
    EXPECT_FALSE(run->QueryAdornment(ClassID(1), &none, &at));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(at, -1);
  }
  std::vector<ClassID> classes;
  // The run at 52 has a missing font but no adornment, so the count is 0 and the list stays empty.
  EXPECT_EQ(RunAt(52)->GetAdornments(&classes), 0);
  EXPECT_TRUE(classes.empty());
}

TEST_F(AdornmentsTest, AttributeSetsAnswerKentenAndRuby) {
  InterfacePtr<IQRUnknown> kentenSet = SetAt(26);
  InterfacePtr<IKentenAttributes> kenten(kentenSet, kKentenAttributesIID);
  ASSERT_TRUE(kenten);
  EXPECT_EQ(kenten->GetKind(), IKentenAttributes::kSesame);
  EXPECT_EQ(FamilyName(kenten->GetFontFamilyUID()), "Missing Kenten");
  QRString style;
  kenten->GetFontStyle(&style);
  EXPECT_EQ(style.GetUTF8String(), "Regular");
  EXPECT_EQ(kenten->GetOverprint(0), 0);
  EXPECT_EQ(kenten->GetOverprint(1), 1);
  // The set hands out the ruby interface even where the text has no ruby. Callers must therefore
  // test HasRuby, or GetKind for kenten, and not the pointer.
  InterfacePtr<IRubyAttributes> noRuby(kentenSet, kRubyAttributesIID);
  ASSERT_TRUE(noRuby);
  EXPECT_FALSE(noRuby->HasRuby());
  EXPECT_EQ(noRuby->GetFontFamilyUID(), kInvalidUID);

  InterfacePtr<IQRUnknown> rubySet = SetAt(42);
  InterfacePtr<IRubyAttributes> ruby(rubySet, kRubyAttributesIID);
  ASSERT_TRUE(ruby->HasRuby());
  QRString text;
  ruby->GetRubyText(&text);
  EXPECT_EQ(text.GetUTF8String(), "ルビ");
  EXPECT_EQ(ruby->GetOverprint(0), 1);
  // The attribute reports only a font set on the ruby itself, while the composed adornment at
  // index 41 names the face really used, DejaVu Sans.
  EXPECT_EQ(ruby->GetFontFamilyUID(), kInvalidUID) << "a ruby without its own font";
  InterfacePtr<IKentenAttributes> noKenten(rubySet, kKentenAttributesIID);
  EXPECT_EQ(noKenten->GetKind(), IKentenAttributes::kNone);
  EXPECT_EQ(noKenten->GetFontFamilyUID(), kInvalidUID);

  // The set's font reference is the text's own font.
  InterfacePtr<IFontReference> font(SetAt(60), kFontReferenceIID);
  ASSERT_TRUE(font);
  EXPECT_EQ(FamilyName(font->GetFontUID()), "Lost Serif");
  EXPECT_EQ(font->GetStyleName().GetUTF8String(), "Italic");
  EXPECT_FALSE(SetAt(10000));
}

}  // namespace
}  // namespace texttest
