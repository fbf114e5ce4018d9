// `quill preflight` of the object rules' example with its embedded "Every rule" profile: each image,
// artwork, drawn text, colour, overprint and blending rule reports its problem on the object made to
// show it, on its page (the document's own settings on the document's node); the clean copy reports
// nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "QuillRun.h"

namespace {

namespace fs = std::filesystem;
using quilltest::RunQuill;

class ObjectsExamplePreflightTest : public ::testing::Test {
 protected:
  std::map<std::string, std::string> Env() const {
    return {{"QUILL_HOME", fHome.path().string()}, {"QUILL_PLUGIN", ""}};
  }
  quilltest::TempFolder fHome;
};

TEST_F(ObjectsExamplePreflightTest, EachRuleReportsItsObjectAndPage) {
  const fs::path doc = fs::path(QUILL_SOURCE_DIR) / "examples" / "objects" / "objects.qdoc";
  const auto r = RunQuill({"preflight", doc.string()}, Env(), {.timeoutSeconds = 240});
  EXPECT_EQ(r.status, 1) << r.err;
  // Each criteria line followed by its object line.
  const std::pair<const char*, const char*> found[] = {
      {"  Image Resolution\n",
       "    photo-72ppi.jpg (page 1)\n      Problem: Color images must be at least 250 ppi\n"
       "      Effective Resolution: 72 ppi\n"},
      {"  Graphic Not Ignoring CMYK Profiles\n", "    notes-layers.pdf (page 1)\n"},
      {"  Layer visibility override\n",
       "    notes-layers.pdf (page 1)\n      Problem: The document shows or hides "
       "one layer"},
      {"  Stroke weight too small\n", "    Hairline box (page 1)\n"},
      {"  Missing glyphs\n", "    Text \u201cTea \u8336 \u201d (6 characters) (page 1)\n"},
      {"  Font types not allowed\n",
       "    Quill Guard Mono\n      Text \u201cLicensed face \u201d (14 characters) "
       "(page 1)\n        Problem: The font is protected.\n"},
      {"  Non-proportional type scaling\n", "    Text \u201cWide type \u201d (10 characters) (page 1)\n"},
      {"  Text too small\n", "    Text \u201cFine print \u201d (11 characters) (page 1)\n"},
      {"  Transparency blending space\n", "    Required: CMYK\n    Blending space: RGB\n"},
      {"  Cyan, Magenta, or Yellow plate\n", "    plate-cmyk.tif (page 1)\n"},
      {"  Color space not allowed\n", "    Sand swatch (page 1)\n      Problem: Fill uses Lab\n"},
      {"  Too many spot inks\n", "    Spot inks used: 2\n    Required: At most 1 spot inks\n"},
      {"  Overprint applied\n", "    Text \u201cNote \u201d (5 characters) (page 1)\n"},
      {"  White or paper colour set to overprint\n", "    Text \u201cNote \u201d (5 characters) (page 1)\n"},
      {"  Registration color not allowed.\n", "    Registration mark (page 1)\n"},
  };
  for (const auto& [criteria, object] : found) {
    SCOPED_TRACE(criteria);
    EXPECT_NE(r.out.find(std::string(criteria) + object), std::string::npos) << r.out;
  }
}

TEST_F(ObjectsExamplePreflightTest, TheCleanCopyReportsNothing) {
  const fs::path doc = fs::path(QUILL_SOURCE_DIR) / "examples" / "objects" / "objects-clean.qdoc";
  const auto r = RunQuill({"preflight", doc.string()}, Env(), {.timeoutSeconds = 240});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("0 problems found"), std::string::npos) << r.out;
}

}  // namespace
