// The link rules' shared walk: link name texts, ancestor paths nearest first, and the depth-first
// order in which a link tree is seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkRuleTestSupport.h"
#include "rules/builtin/LinkRuleHelpers.h"

namespace builtintest {
namespace {

using namespace preflight::builtin;
using LinkRuleHelpersTest = LinkRuleTest;

TEST_F(LinkRuleHelpersTest, NameTextsAndPaths) {
  // A name between single quotes, "[Unknown]" for none; a child's path is its parent's name, then the
  // parent's own path.
  EXPECT_EQ(LinkNameText(WideString("photo.png")).GetUTF8String(), "'photo.png'");
  EXPECT_EQ(LinkNameText(WideString()).GetUTF8String(), "[Unknown]");
  EXPECT_EQ(ChildLinkPath(QRString("'a.pdf'"), QRString(std::u16string())).GetUTF8String(), "'a.pdf'");
  EXPECT_EQ(ChildLinkPath(QRString("'b.pdf'"), QRString("'a.pdf'")).GetUTF8String(), "'b.pdf', 'a.pdf'");
  EXPECT_FALSE(ChildLinkPath(QRString("'b.pdf'"), QRString("'a.pdf'")).IsTranslatable());
}

TEST_F(LinkRuleHelpersTest, WalkSeesEachLinkDepthFirstWithItsPath) {
  // The link itself with an empty path, then each child in list order, grandchildren before the next
  // child; a link the walker does not descend below keeps its children unseen.
  ASSERT_TRUE(OpenLinks());
  hostlink::LinkSpec top = FileLink("placed.pdf");
  hostlink::LinkSpec first = FileLink("first.pdf");
  first.children.push_back(FileLink("deep.png"));
  top.children.push_back(first);
  hostlink::LinkSpec second = FileLink("second.pdf");
  second.children.push_back(FileLink("hidden.png"));
  top.children.push_back(second);
  MakeLink(50, top);
  std::vector<std::string> seen;
  WalkLinks(UIDRef(fDB, LinkOf(50)), [&seen](const LinkFacts& facts, const QRString& path) {
    seen.push_back(LinkNameText(facts.name).GetUTF8String() + " <- " + path.GetUTF8String());
    return facts.name == WideString("second.pdf") ? Descend::kNo : Descend::kYes;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"'placed.pdf' <- ", "'first.pdf' <- 'placed.pdf'",
                                            "'deep.png' <- 'first.pdf', 'placed.pdf'",
                                            "'second.pdf' <- 'placed.pdf'"}));
  // No link, or a UID that is none, is walked as nothing.
  seen.clear();
  WalkLinks(UIDRef(fDB, UID(50)), [&seen](const LinkFacts&, const QRString&) {
    seen.push_back("seen");
    return Descend::kYes;
  });
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace builtintest
