// Building links from descriptions: path resolution, refusals, describing them again, time texts.
#include "host/link/LinkTestSupport.h"
#include "link/LinkModel.h"

namespace linktest {
namespace {

using hostlink::LinkKind;
using hostlink::LinkSpec;
using hostlink::URLState;

class LinkModelTest : public LinkFixture {};

struct ResolveCase {
  const char* written;
  // Relative to the scratch root, or absolute when it starts with '/'.
  const char* expected;
};

TEST_F(LinkModelTest, ResolutionIsAPlainPathJoin) {
  // Relative paths join the document's folder (and may climb out of it); absolute ones stay; shell
  // syntax is kept as ordinary characters.
  const ResolveCase cases[] = {
      {"img/a.png", "doc/img/a.png"},
      {"./img/../a.png", "doc/a.png"},
      {"../shared/a.png", "shared/a.png"},
      {"/srv/art/a.png", "/srv/art/a.png"},
      {"/srv/art/../b.png", "/srv/b.png"},
      {"~/a.png", "doc/~/a.png"},
      {"$HOME/a.png", "doc/$HOME/a.png"},
      {"a.png; rm -rf x", "doc/a.png; rm -rf x"},
      {"`id`.png", "doc/`id`.png"},
      {"$(touch pwned).png", "doc/$(touch pwned).png"},
      {"\"quoted\".png", "doc/\"quoted\".png"},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.written);
    std::optional<std::filesystem::path> got = hostlink::ResolveLinkPath(fDB.get(), c.written);
    ASSERT_TRUE(got);
    if (c.expected[0] == '/') {
      EXPECT_EQ(*got, std::filesystem::path(c.expected));
    } else {
      EXPECT_EQ(*got, fRoot / c.expected);
    }
  }
  EXPECT_EQ(hostlink::ResolveLinkPath(fDB.get(), "../../a.png"), fRoot.parent_path() / "a.png");
  EXPECT_FALSE(std::filesystem::exists(fRoot / "doc" / "pwned"));
  EXPECT_FALSE(hostlink::ResolveLinkPath(fDB.get(), ""));
  fDB->SetSysFile(QLFile());
  EXPECT_FALSE(hostlink::ResolveLinkPath(fDB.get(), "a.png"));
  EXPECT_EQ(hostlink::ResolveLinkPath(fDB.get(), "/a.png"), std::filesystem::path("/a.png"));
}

TEST_F(LinkModelTest, LinkOutsideTheDocumentFolderResolves) {
  // A link that climbs out of the document's folder finds its file there.
  std::filesystem::create_directories(fRoot / "shared");
  std::ofstream(fRoot / "shared" / "logo.png") << "x";
  UID uid = Make(FileSpec("../shared/logo.png"));
  EXPECT_EQ(ResourceOf(uid)->GetState(), ILinkResource::kAvailable);
}

struct RefusalCase {
  const char* name;
  void (*mutate)(LinkSpec&);
  const char* message;
};

TEST_F(LinkModelTest, RefusesBadDescriptionsWithThePlaceAndTheFault) {
  // Each bad description is refused with one message naming where and what, and nothing is built.
  const RefusalCase cases[] = {
      {"empty path", [](LinkSpec& s) { s.path.clear(); }, "links[0].path: a file link needs a path"},
      {"NUL in path", [](LinkSpec& s) { s.path = std::string("a\0b.png", 7); },
       "links[0].path: contains a NUL character"},
      {"URL as a file", [](LinkSpec& s) { s.path = "http://x.invalid/a.png"; },
       "links[0].path: \"http://x.invalid/a.png\" is a URL; a file link takes a path"},
      {"file URL kind",
       [](LinkSpec& s) {
         s.kind = LinkKind::kURL;
         s.path = "file:///etc/passwd";
       },
       "links[0].path: \"file:///etc/passwd\" is not an http, https, ftp or ftps URL"},
      {"URL with a blank",
       [](LinkSpec& s) {
         s.kind = LinkKind::kURL;
         s.path = "http://x.invalid/a b";
       },
       "links[0].path: \"http://x.invalid/a b\" is not an http, https, ftp or ftps URL"},
      {"URL state on a file", [](LinkSpec& s) { s.urlState = URLState::kMissing; },
       "links[0].urlState: only URL links carry a state"},
      {"negative size", [](LinkSpec& s) { s.recordedSize = -1; }, "links[0].size: must not be negative"},
      {"zero width", [](LinkSpec& s) { s.facts.pixelWidth = 0; },
       "links[0].facts.pixelWidth: must be a positive number of pixels"},
      {"odd colour space", [](LinkSpec& s) { s.facts.colorSpace = "HSV"; },
       "links[0].facts.colorSpace: unknown colour space \"HSV\" (Gray, RGB, CMYK, Lab or Indexed)"},
      {"bits", [](LinkSpec& s) { s.facts.bitsPerChannel = 3; },
       "links[0].facts.bitsPerChannel: must be 1, 2, 4, 8, 16 or 32"},
      {"bad child",
       [](LinkSpec& s) {
         s.children = {FileSpec("ok.png"), FileSpec("")};
       },
       "links[0].children[1].path: a file link needs a path"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkSpec spec = FileSpec("a.png");
    c.mutate(spec);
    EXPECT_EQ(hostlink::ValidateLinkSpec(spec, "links[0]"), c.message);
    size_t before = fDB->GetAllUIDs().size();
    hostlink::CreateResult r = hostlink::CreateLink(fDB.get(), UID(5), spec, "links[0]");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(fDB->GetAllUIDs().size(), before);
  }
}

TEST_F(LinkModelTest, RefusesNestingBeyondSixteenLevels) {
  // A chain of child links deeper than 16 is refused rather than recursed into without end.
  LinkSpec spec = FileSpec("a.png");
  for (int i = 0; i < 17; ++i) {
    LinkSpec outer = FileSpec("a.png");
    outer.children.push_back(std::move(spec));
    spec = std::move(outer);
  }
  EXPECT_NE(hostlink::ValidateLinkSpec(spec, "links[0]").find("nested deeper than 16 levels"),
            std::string::npos);
}

TEST_F(LinkModelTest, DescribeGivesBackWhatWasBuilt) {
  // A link tree described after building equals its description, in order and with every fact.
  LinkSpec spec = FileSpec("../art/cover.pdf", 1700000000, 1234);
  spec.facts.pageCount = 2;
  spec.facts.neededFonts = {"Serif Pro Bold"};
  LinkSpec url;
  url.kind = LinkKind::kURL;
  url.path = "https://example.invalid/a.png";
  url.urlState = URLState::kModified;
  LinkSpec inaccessible = url;
  inaccessible.urlState = URLState::kInaccessible;
  LinkSpec embedded;
  embedded.kind = LinkKind::kEmbedded;
  embedded.path = "pasted";
  spec.children = {url, inaccessible, embedded};
  UID uid = Make(spec);
  std::optional<LinkSpec> back = hostlink::DescribeLink(fDB.get(), uid);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, spec);
  EXPECT_FALSE(hostlink::DescribeLink(fDB.get(), Get<ILink>(uid)->GetResourceUID()));
  std::vector<UID> top = hostlink::ListTopLevelLinks(fDB.get());
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0], uid);
}

TEST_F(LinkModelTest, DescribingForAnotherFileKeepsPathsTrue) {
  // Written for a file in another folder, relative paths (children too) are re-expressed from there;
  // absolute paths and URLs stay; written for the document's own folder nothing changes.
  LinkSpec spec = FileSpec("img/a.png");
  spec.children = {FileSpec("../shared/b.png"), FileSpec("/srv/c.png")};
  UID uid = Make(spec);
  std::optional<LinkSpec> moved = hostlink::DescribeLink(fDB.get(), uid, fRoot / "out/deeper/copy.qdoc");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->path, "../../doc/img/a.png");
  EXPECT_EQ(moved->children[0].path, "../../shared/b.png");
  EXPECT_EQ(moved->children[1].path, "/srv/c.png");
  std::optional<LinkSpec> same = hostlink::DescribeLink(fDB.get(), uid, fRoot / "doc/other.qdoc");
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, spec);
}

TEST_F(LinkModelTest, DeleteTakesResourcesAndChildren) {
  // Deleting a link removes its resource and its child links with theirs.
  LinkSpec spec = FileSpec("a.pdf");
  spec.children = {FileSpec("b.png")};
  UID keep = Make(FileSpec("c.png"));
  size_t before = fDB->GetAllUIDs().size();
  UID uid = Make(spec);
  EXPECT_EQ(fDB->GetAllUIDs().size(), before + 4);
  hostlink::DeleteLink(fDB.get(), uid);
  EXPECT_EQ(fDB->GetAllUIDs().size(), before);
  EXPECT_TRUE(fDB->IsValidUID(keep));
}

struct TimeCase {
  const char* text;
  std::optional<int64> seconds;
};

TEST(LinkTimeTest, TextFormRoundTripsAndRefusesOthers) {
  // Times are written as UTC seconds "YYYY-MM-DDTHH:MM:SSZ"; any other form is refused.
  const TimeCase cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2023-11-14T22:13:20Z", 1700000000},
      {"2024-02-29T12:00:00Z", 1709208000},
      {"2023-02-29T12:00:00Z", std::nullopt},
      {"2023-11-14 22:13:20Z", std::nullopt},
      {"2023-11-14T22:13:20", std::nullopt},
      {"2023-11-14T22:13:20+01:00", std::nullopt},
      {"1969-12-31T23:59:59Z", std::nullopt},
      {"2023-13-01T00:00:00Z", std::nullopt},
      {"2023-1x-01T00:00:00Z", std::nullopt},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hostlink::ParseLinkTime(c.text), c.seconds);
    if (c.seconds) {
      EXPECT_EQ(hostlink::FormatLinkTime(*c.seconds), c.text);
    }
  }
}

TEST(LinkNamesTest, KindAndStateNamesRoundTrip) {
  // The text names of kinds and URL states read back as the same values; unknown names are refused.
  for (auto k : {LinkKind::kFile, LinkKind::kURL, LinkKind::kEmbedded})
    EXPECT_EQ(hostlink::LinkKindFromName(hostlink::LinkKindName(k)), k);
  for (auto s : {URLState::kUnknown, URLState::kNormal, URLState::kModified, URLState::kMissing,
                 URLState::kInaccessible})
    EXPECT_EQ(hostlink::URLStateFromName(hostlink::URLStateName(s)), s);
  EXPECT_EQ(hostlink::URLStateName(URLState::kInaccessible), "inaccessible");
  EXPECT_FALSE(hostlink::LinkKindFromName("File"));
  EXPECT_FALSE(hostlink::URLStateFromName("gone"));
}

}  // namespace
}  // namespace linktest
