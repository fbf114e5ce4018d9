// The text handlers of page items: a text frame's linked-text facet, its description, the text on a
// path, inlines, columns and text content.
#include <gtest/gtest.h>

#include "text/TextBuilder.h"

#include <map>
#include <string>
#include <vector>

#include "NativeModelTestSession.h"
#include "host/DocumentIDs.h"
#include "host/ITextOnPath.h"
#include "kernel/Kernel.h"
#include "link/LinkModel.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

// This host's items carry no text on their paths; the tests give some text frames a path text.
std::map<uint32, UID> gPathTexts;

class TestTextOnPath final : public CQRUnknown<ITextOnPath> {
 public:
  using CQRUnknown::CQRUnknown;
  UID GetTextItemUID() const override {
    auto it = gPathTexts.find(::GetUID(this).Get());
    return it == gPathTexts.end() ? kInvalidUID : it->second;
  }
};
constexpr ImplementationID kTestTextOnPathImpl{990101};

class NativeObjectHandler_TextFrameTest : public nativetest::PageItemsTest {
 protected:
  void SetUp() override {
    PageItemsTest::SetUp();
    if (HasFatalFailure()) return;
    fDB = ::GetDataBase(fDoc);
    ASSERT_NE(fDB, nullptr);
    gPathTexts.clear();
  }

  void Link(uint32 item, hostlink::LinkKind kind, const std::string& path) {
    hostlink::LinkSpec spec;
    spec.kind = kind;
    spec.path = path;
    hostlink::CreateResult made = hostlink::CreateLink(fDB, UID(item), spec, "test link");
    ASSERT_TRUE(made.ok()) << made.message;
  }

  IDataBase* fDB = nullptr;
};

TEST_F(NativeObjectHandler_TextFrameTest, LinkedTextFacet) {
  // A frame linked to a text file gets the linked-text facet; one showing a placed document, or
  // without a link, does not. Each frame's first child is its text content.
  const std::string content40 = "OTPageItem:" + std::to_string(hosttext::TextContentOf(fDB, UID(40)).Get());
  const std::string content41 = "OTPageItem:" + std::to_string(hosttext::TextContentOf(fDB, UID(41)).Get());
  EXPECT_EQ(Children(kOTTextFrame, 40), (std::vector<std::string>{content40}));
  Link(40, hostlink::LinkKind::kFile, "notes.txt");
  Link(41, hostlink::LinkKind::kFile, "inner.qdoc");
  EXPECT_EQ(Children(kOTTextFrame, 40), (std::vector<std::string>{content40, "OTTextFrameWithLink:40"}));
  EXPECT_EQ(Children(kOTTextFrame, 41), (std::vector<std::string>{content41}));
  // The facet of a placed document belongs to the page item instead.
  EXPECT_EQ(Children(kOTPageItem, 41), (std::vector<std::string>{"OTPageItemWithLink:41", "OTTextFrame:41"}));
}

TEST_F(NativeObjectHandler_TextFrameTest, LinkedTextDescription) {
  // The linked resource's short name, an embedded text by key, a URL as it stands; a frame whose link
  // cannot be found by its generic text.
  EXPECT_EQ(Description(kOTTextFrameWithLink, 40), "kPreflightOD_TextFrame");
  Link(40, hostlink::LinkKind::kFile, "texts/notes.txt");
  Link(41, hostlink::LinkKind::kEmbedded, "kept.txt");
  Link(50, hostlink::LinkKind::kURL, "https://example.org/feed.txt");
  EXPECT_EQ(Description(kOTTextFrameWithLink, 40), "notes.txt");
  EXPECT_EQ(Description(kOTTextFrameWithLink, 41), "kPreflightOD_EmbeddedGraphic");
  EXPECT_EQ(Description(kOTTextFrameWithLink, 50), "https://example.org/feed.txt");
  QRString name;
  fSession.Service()->GetObjectDescription(&name, fSession.ID(fDoc, kOTTextFrameWithLink, 40));
  EXPECT_FALSE(name.IsTranslatable());
}

TEST_F(NativeObjectHandler_TextFrameTest, TextOnPathAddsItsFacetBesideTheNature) {
  // A text frame whose path carries text gets both its nature facet and the path-text facet, which
  // offers the item holding the path's text; a path without text offers nothing.
  hostkernel::DefinitionSet set;
  set.source = "text-frame tests";
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TestTextOnPath>(kTestTextOnPathImpl, "TestTextOnPath"));
  set.addIns.push_back(hostkernel::AddInDefinition{hostkernel::ClassRef(kTextFrameBoss),
                                                   {{kTextOnPathIID, kTestTextOnPathImpl}}});
  hostkernel::Status applied = hostkernel::ApplyDefinitions(std::move(set));
  ASSERT_TRUE(applied.ok()) << applied.message;
  gPathTexts[40] = UID(51);
  EXPECT_EQ(Children(kOTPageItem, 40), (std::vector<std::string>{"OTTextFrame:40", "OTTOPFrame:40"}));
  EXPECT_EQ(Children(kOTTOPFrame, 40), (std::vector<std::string>{"OTPageItem:51"}));
  EXPECT_EQ(Children(kOTPageItem, 41), (std::vector<std::string>{"OTTextFrame:41"}));
  EXPECT_EQ(Children(kOTTOPFrame, 41), (std::vector<std::string>{}));
}

TEST_F(NativeObjectHandler_TextFrameTest, FixedDescriptionsAndInlines) {
  // Columns, text content, path text and inlines are told by their keys; an inline offers itself as
  // a group.
  struct Case {
    ClassID type;
    const char* text;
  };
  for (const Case& c :
       {Case{kOTTextColumn, "kPreflightOD_TextFrame"}, Case{kOTTextContent, "kPreflightOD_TextFrame"},
        Case{kOTTOPFrame, "kPreflightOD_TextOnPath"}, Case{kOTTextInline, "kPreflightOD_Inline"},
        Case{kOTTextFrame, "kPreflightOD_TextFrame"}})
    EXPECT_EQ(Description(c.type, 40), c.text) << "type " << c.type.Get();
  EXPECT_EQ(Children(kOTTextInline, 33), (std::vector<std::string>{"OTGroup:33"}));
  EXPECT_EQ(Children(kOTTextContent, 30), (std::vector<std::string>{"OTPageItem:31", "OTPageItem:32"}));
}

}  // namespace
