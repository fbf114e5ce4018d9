// The instructions file's name: the form's when it is one plain name, shortened when it equals the
// publication's, made unique against everything the package holds.
#include <gtest/gtest.h>

#include "ReportTestSession.h"
#include "reports/InstructionsFileName.h"

namespace {

using reports::MakeInstructionsFileName;
using reportstest::ReportTest;

class InstructionsFileNameTest : public ReportTest {};

QRString S(const std::u16string& s) { return QRString(s); }

TEST_F(InstructionsFileNameTest, TheFormsNameAgainstThePublicationsName) {
  struct Case {
    std::u16string form, publication, expected;
  } cases[] = {
      {u"Brochure", u"Brochure", u"Brochure.txt"},
      {u"Flyer.new", u"Flyer.new", u"Flyer.txt"},
      {u"flyer.NEW", u"Flyer.new", u"flyer.txt"},
      {u"Notes.txt", u"Brochure.qdoc", u"Notes.txt"},
      {u"", u"Brochure.qdoc", u"Instructions.txt"},
      {u"../escape.txt", u"Brochure.qdoc", u"Instructions.txt"},
      {u"a/b.txt", u"Brochure.qdoc", u"Instructions.txt"},
      {u"..", u"Brochure.qdoc", u"Instructions.txt"},
      {u"tab\there", u"Brochure.qdoc", u"Instructions.txt"},
      // A file name holds at most 255 bytes here: 251 characters take ".txt", 252 would not fit.
      {std::u16string(251, u'x'), std::u16string(251, u'x'), std::u16string(251, u'x') + u".txt"},
      {std::u16string(252, u'x'), std::u16string(252, u'x'), u"Instruction.txt"},
      {std::u16string(253, u'x'), std::u16string(253, u'x'), u"Instruction.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeInstructionsFileName(S(c.form), S(c.publication), {}), c.expected)
        << QRString(c.form).GetUTF8String();
  EXPECT_EQ(MakeInstructionsFileName(QRString(), S(u"B.qdoc"), {}), u"Instructions.txt") << "no form";
}

TEST_F(InstructionsFileNameTest, ANameThePackageHoldsIsMadeUnique) {
  // The copy of the publication, an export or a packaged file of the form's name is never replaced.
  EXPECT_EQ(
      MakeInstructionsFileName(S(u"brochure.pdf"), S(u"brochure.qdoc"), {u"brochure.qdoc", u"brochure.pdf"}),
      u"brochure.pdf1.pdf");
  EXPECT_EQ(MakeInstructionsFileName(S(u"Instructions.txt"), S(u"b.qdoc"),
                                     {u"Instructions.txt", u"Instructions.txt1.txt"}),
            u"Instructions.txt2.txt");
  EXPECT_EQ(MakeInstructionsFileName(S(u"Links"), S(u"b.qdoc"), {u"Links"}), u"Links1");
}

}  // namespace
