// The print settings of a .qdoc file: read, refused with the place and the fault, and written back
// only when they differ from the defaults.
#include "document/PrintSettingsFile.h"

#include <gtest/gtest.h>

#include "document/DocumentFile.h"

namespace {

// Parses whole document texts that differ in their "printSettings" member, and checks the stored
// values, the refusal messages and the text written back. Doc appends its argument right after the
// spreads array, so a non-empty argument must start with a comma. A full member is read, written
// and read again to the same document, while a document with default settings is written without
// the member. Each refused text must leave its target equal to a fresh DocumentFile.
std::string Doc(const std::string& members) {
  return R"({"format": "quill-document", "version": 1, "spreads": [{"pages": [{}]}])" + members + "}";
}

TEST(PrintSettingsFile, EveryMemberIsRead) {
  // A full member reads into every field; a file without one has the defaults.
  qdoc::DocumentFile doc;
  ASSERT_TRUE(qdoc::ParseDocumentFile(Doc(""), &doc).ok);
  EXPECT_EQ(doc.printSettings, qdoc::PrintSettings{});
  const std::string text = Doc(R"(, "printSettings": {
      "printer": "Press 9", "ppd": "Imagesetter", "noPPD": true, "destination": "prepressFile", "copies": 3,
      "readerSpreads": true, "pageSet": "odd", "pages": "1-3", "tiling": "manual", "tileOverlap": 9,
      "scale": {"horizontal": 50, "vertical": 75}, "pagePosition": "center", "layers": "all",
      "marks": {"crop": true, "colorBars": true}, "bleed": {"top": 1, "bottom": 2, "inside": 3, "outside": 4},
      "colorOutput": "separations", "trapping": "inRip", "imageData": "proof", "opiReplacement": true,
      "paper": {"width": 612, "height": 792}, "orientation": "rotatedLandscape", "negative": true,
      "flip": "horizontal", "inks": [{"name": "Gold", "print": false, "angle": 30, "frequency": 133,
                                      "neutralDensity": 0.5, "toProcess": true, "trapSequence": 6}]})");
  // The second parse goes into the same doc, so it must replace the defaults left by the first.
  // The text is parsed again for the failure message because the result of the checked call is not
  // kept.
  ASSERT_TRUE(qdoc::ParseDocumentFile(text, &doc).ok) << qdoc::ParseDocumentFile(text, &doc).message;
  const qdoc::PrintSettings& p = doc.printSettings;
  EXPECT_EQ(p.printer, "Press 9");
  EXPECT_EQ(p.ppd, "Imagesetter");
  EXPECT_TRUE(p.noPPD);
  // Words from the file are stored as numbers: "prepressFile" becomes 2 here, and "odd" becomes 2
  // for pageSet below.
  EXPECT_EQ(p.destination, 2);
  EXPECT_EQ(p.copies, 3);
  EXPECT_TRUE(p.readerSpreads);
  EXPECT_EQ(p.pageSet, 2);
  EXPECT_EQ(p.pageRange, "1-3");
  // One word sets two fields: "manual" gives 1 in tiling and 1 in tilingMode.
  EXPECT_EQ(p.tiling, 1);
  EXPECT_EQ(p.tilingMode, 1);
  EXPECT_EQ(p.tileOverlap, 9);
  // Giving scale as an object turns scaleToFit off and keeps the two percentages apart, 50 across
  // and 75 down.
  EXPECT_FALSE(p.scaleToFit);
  EXPECT_EQ(p.scaleX, 50);
  EXPECT_EQ(p.scaleY, 75);
  EXPECT_EQ(p.pagePosition, 3);
  EXPECT_EQ(p.layers, 0);
  // Marks missing from the "marks" object stay off, so naming two of them does not switch on the
  // other three.
  EXPECT_TRUE(p.cropMarks && p.colorBars && !p.bleedMarks && !p.pageInformation && !p.registrationMarks);
  // A bleed of its own turns useDocumentBleed off. The array runs top, bottom, inside, outside, so
  // index 3 holds the outside value 4.
  EXPECT_FALSE(p.useDocumentBleed);
  EXPECT_EQ(p.bleed[3], 4);
  EXPECT_EQ(p.colorOutput, 3);
  EXPECT_EQ(p.trapping, 2);
  EXPECT_EQ(p.imageData, 3);
  EXPECT_TRUE(p.opiReplacement);
  EXPECT_EQ(p.paperWidth, 612);
  EXPECT_EQ(p.orientation, 3);
  EXPECT_TRUE(p.negative);
  EXPECT_EQ(p.flip, 1);
  ASSERT_EQ(p.inks.size(), 1u);
  // The values follow the member's order in the file: name, print, angle, frequency,
  // neutralDensity, toProcess, trapSequence.
  EXPECT_EQ(p.inks[0], (qdoc::InkOutput{"Gold", false, 30, 133, 0.5, true, 6}));

  // Written and read again, the file is the same.
  qdoc::DocumentFile again;
  ASSERT_TRUE(qdoc::ParseDocumentFile(qdoc::WriteDocumentFile(doc), &again).ok);
  EXPECT_EQ(again, doc);
  // Defaults are not written at all.
  qdoc::DocumentFile plain;
  ASSERT_TRUE(qdoc::ParseDocumentFile(Doc(""), &plain).ok);
  const std::string written = qdoc::WriteDocumentFile(plain);
  EXPECT_EQ(written.find("printSettings"), std::string::npos);
}

TEST(PrintSettingsFile, BadMembersAreRefusedWithThePlace) {
  // Table: member text -> the message.
  const struct {
    // The text starts with a comma, as Doc needs. A fault inside a list is placed by a zero-based
    // index, so the second "Gold" is reported at inks/1, not at the first one.
    const char* members;
    const char* message;
  } cases[] = {
      {R"(, "printSettings": 3)", "/printSettings: expected an object, got 3"},
      {R"(, "printSettings": {"colour": "rgb"})", "/printSettings/colour: unknown key"},
      {R"(, "printSettings": {"copies": 0})", "/printSettings/copies: expected a whole number from 1 to 9999, got 0"},
      {R"(, "printSettings": {"copies": 2.5})", "/printSettings/copies: expected a whole number from 1 to 9999, got 2.5"},
      {R"(, "printSettings": {"pageSet": "all"})",
       "/printSettings/pageSet: expected one of \"both\", \"even\", \"odd\", got \"all\""},
      {R"(, "printSettings": {"scale": {"horizontal": 0}})",
       "/printSettings/scale/horizontal: expected a number from 1 to 1000, got 0"},
      {R"(, "printSettings": {"scale": "big"})",
       "/printSettings/scale: expected \"fit\" or {\"horizontal\", \"vertical\"}, got \"big\""},
      {R"(, "printSettings": {"bleed": {"top": -1}})", "/printSettings/bleed/top: expected a number from 0 to 432, got -1"},
      {R"(, "printSettings": {"paper": {"width": 100}})", "/printSettings/paper: expected both \"width\" and \"height\""},
      {R"(, "printSettings": {"pages": ""})", "/printSettings/pages: expected \"all\" or a page range, got \"\""},
      {R"(, "printSettings": {"tiling": "yes"})",
       "/printSettings/tiling: expected \"none\", \"auto\", \"manual\" or \"autoJustified\", got \"yes\""},
      {R"(, "printSettings": {"inks": [{"name": "Gold"}, {"name": "Gold"}]})",
       "/printSettings/inks/1/name: the ink \"Gold\" is given twice"},
      {R"(, "printSettings": {"inks": [{"print": true}]})", "/printSettings/inks/0/name: expected an ink name"},
      {R"(, "printSettings": {"inks": [{"name": "Gold", "angle": 400}]})",
       "/printSettings/inks/0/angle: expected a number from 0 to 360, got 400"},
  };
  for (const auto& c : cases) {
    qdoc::DocumentFile doc;
    qdoc::ParseResult r = qdoc::ParseDocumentFile(Doc(c.members), &doc);
    EXPECT_FALSE(r.ok) << c.members;
    EXPECT_EQ(r.message, c.message) << c.members;
    // The format, version and spreads of these texts are good, yet none of them may reach doc once
    // the print settings are refused.
    EXPECT_EQ(doc, qdoc::DocumentFile{}) << "nothing is half filled";
  }
}

}  // namespace
