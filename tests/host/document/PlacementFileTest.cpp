// A link's "placement" and the document's "colorSettings": read, checked, written back the same.
#include <gtest/gtest.h>

#include "document/DocumentFile.h"
#include "document/PlacementFile.h"

namespace {

// Builds small document texts, runs them through ParseDocumentFile and checks either the fields it
// fills or the exact message it refuses with. Doc places the settings before "spreads", so a
// non-empty settings string must bring its own trailing comma, while an empty placement leaves
// that key out of the link altogether. The accepting test goes on through WriteDocumentFile and a
// second parse, so reading and writing are held to each other. The refusing test walks a table in
// which each row breaks one value.
std::string Doc(const std::string& placement, const std::string& settings = "") {
  return R"({ "format": "quill-document", "version": 1, )" + settings +
         R"( "spreads": [ { "pages": [ {} ] } ], "links": [ { "id": "a", "path": "a.pdf")" +
         (placement.empty() ? "" : ", \"placement\": " + placement) + " } ] }";
}

TEST(PlacementFile, ReadsAndWritesPlacementsAndColourSettings) {
  qdoc::DocumentFile doc;
  qdoc::ParseResult r = qdoc::ParseDocumentFile(
      Doc(R"({ "page": 3, "layers": { "Notes": true, "Art/Work": false }, "cmykProfiles": "honor",
               "profile": "profiles/x.icc" })",
          R"("colorSettings": { "rgbProfile": "rgb.icc", "cmykProfile": "/abs/press.icc" },)"),
      &doc);
  ASSERT_TRUE(r.ok) << r.message;
  const hostplaced::Placement& p = doc.links[0].placement;
  EXPECT_EQ(p.page, 3);
  // The slash in "Art/Work" is part of the layer's name, so the map has one entry for it and no
  // nesting.
  EXPECT_EQ(p.layers, (std::map<std::string, bool>{{"Notes", true}, {"Art/Work", false}}));
  EXPECT_EQ(p.cmykProfiles, hostplaced::CmykProfilePolicy::kHonor);
  EXPECT_EQ(p.profile, "profiles/x.icc");
  // Profile paths come back as they were written, the relative one as well as the absolute one;
  // parsing does not resolve them against a folder.
  EXPECT_EQ(doc.colorSettings.rgb, "rgb.icc");
  EXPECT_EQ(doc.colorSettings.cmyk, "/abs/press.icc");
  qdoc::DocumentFile again;
  ASSERT_TRUE(qdoc::ParseDocumentFile(qdoc::WriteDocumentFile(doc), &again).ok);
  EXPECT_EQ(again, doc);
  // Defaults are left out of the file.
  qdoc::DocumentFile plain;
  ASSERT_TRUE(qdoc::ParseDocumentFile(Doc(""), &plain).ok);
  const std::string text = qdoc::WriteDocumentFile(plain);
  // Searching for the bare words works because Doc("") puts neither of them anywhere in its text.
  EXPECT_EQ(text.find("placement"), std::string::npos);
  EXPECT_EQ(text.find("colorSettings"), std::string::npos);
}

TEST(PlacementFile, RefusesWhatItCannotUseAndNamesThePlace) {
  // A row fills either placement or settings and leaves the other empty, so the message can come
  // from that one member.
  const struct {
    std::string placement, settings, message;
  } cases[] = {
      {R"({ "page": 0 })", "", "/links/0/placement/page: expected a page number 1 to 1000000, got 0"},
      {R"({ "page": 1.5 })", "", "/links/0/placement/page: expected a page number 1 to 1000000, got 1.5"},
      {R"({ "layers": { "Notes": "yes" } })", "",
       "/links/0/placement/layers/Notes: expected true or false, got \"yes\""},
      {R"({ "layers": { "": true } })", "", "/links/0/placement/layers/: a layer name cannot be empty"},
      {R"({ "cmykProfiles": "sometimes" })", "",
       "/links/0/placement/cmykProfiles: expected \"ignore\" or \"honor\", got \"sometimes\""},
      {R"({ "profile": "" })", "", "/links/0/placement/profile: expected a profile file's path, got \"\""},
      {R"({ "profile": "http://x/y.icc" })", "",
       "/links/0/placement/profile: a profile is a file, not a URL"},
      {R"({ "pages": 2 })", "", "/links/0/placement/pages: unknown key"},
      {"", R"("colorSettings": { "grayProfile": "g.icc" },)", "/colorSettings/grayProfile: unknown key"},
      {"", R"("colorSettings": { "rgbProfile": 5 },)",
       "/colorSettings/rgbProfile: expected a profile file's path, got 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    qdoc::DocumentFile doc;
    qdoc::ParseResult r = qdoc::ParseDocumentFile(Doc(c.placement, c.settings), &doc);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.message);
  }
}

}  // namespace
