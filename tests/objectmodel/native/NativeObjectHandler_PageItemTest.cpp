// The page-item handler and its facets: which facets each kind of item gets, how items are
// described, the children of groups and graphic frames, and the linked facet's place outside both
// hierarchies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NativeModelTestSession.h"
#include "objectmodel/native/NativeObjectHandler.h"
#include "objectmodel/native/NativeObjectHandlerRegistry.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

class NativeObjectHandler_PageItemTest : public nativetest::PageItemsTest {};

TEST_F(NativeObjectHandler_PageItemTest, FacetsByItemKind) {
  // Each item gets the facet of its first nature, with its own UID; a placed document also gets its
  // link facet; a plain shape gets none.
  struct Case {
    uint32 item;
    std::vector<std::string> facets;
  };
  const Case cases[] = {
      {20, {"OTGraphicFrame:20"}},
      {21, {"OTGraphic:21"}},
      {23, {"OTPageItemWithLink:23", "OTGraphic:23"}},
      {25, {"OTGraphic:25"}},
      {26, {"OTGraphicFrame:26"}},
      {30, {"OTGroup:30"}},
      {33, {"OTGroup:33"}},
      {40, {"OTTextFrame:40"}},
      {50, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Children(kOTPageItem, c.item), c.facets) << "item " << c.item;
  // The linked facet offers what the item offers.
  EXPECT_EQ(Children(kOTPageItemWithLink, 23),
            (std::vector<std::string>{"OTPageItemWithLink:23", "OTGraphic:23"}));
}

TEST_F(NativeObjectHandler_PageItemTest, DescriptionsByItemKind) {
  // Graphics by their file, embedded content and empty frames by key, groups and other items by
  // their name or, unnamed, by a generic text.
  struct Case {
    uint32 item;
    const char* text;
  };
  const Case cases[] = {
      {20, "Page item"},  // a filled frame is told by its name
      {21, "photo.png"},
      {23, "inner.qdoc"},
      {25, "kPreflightOD_EmbeddedGraphic"},
      {26, "kPreflightOD_GraphicFrame"},
      {30, "kPreflightOD_Group"},
      {33, "Logo"},
      {40, "kPreflightOD_TextFrame"},
      {50, "Page item"},
      {51, "Badge"},
  };
  for (const Case& c : cases) EXPECT_EQ(Description(kOTPageItem, c.item), c.text) << "item " << c.item;
  EXPECT_EQ(Description(kOTPageItemWithLink, 23), "inner.qdoc");
  EXPECT_EQ(Description(kOTGroup, 33), "kPreflightOD_Group");
  // A frame names no file of its own: its graphic is linked, not the frame.
  EXPECT_EQ(Description(kOTGraphicFrame, 20), "kPreflightOD_Graphic");
  // An object that is no page item is not described.
  EXPECT_EQ(Description(kOTPageItem, 90), "");  // a story
}

TEST_F(NativeObjectHandler_PageItemTest, GroupsAndFramesOfferWhatTheyHold) {
  // A group's items and a frame's graphic are offered as page items; a graphic nested in a frame
  // ends as page item, graphic, image.
  EXPECT_EQ(Children(kOTGroup, 30), (std::vector<std::string>{"OTPageItem:31", "OTPageItem:32"}));
  EXPECT_EQ(Children(kOTGraphicFrame, 20), (std::vector<std::string>{"OTPageItem:21"}));
  EXPECT_EQ(Children(kOTGraphicFrame, 26), (std::vector<std::string>{}));
  EXPECT_EQ(Children(kOTPageItem, 21), (std::vector<std::string>{"OTGraphic:21"}));
  EXPECT_EQ(Children(kOTGraphic, 21), (std::vector<std::string>{"OTImage:21"}));
}

TEST_F(NativeObjectHandler_PageItemTest, LinkedFacetStandsOutsideBothHierarchies) {
  // The linked facet is not a type of either hierarchy, but keeps the page item's child types.
  NativeObjectHandlerRegistry registry;
  const NativeObjectHandler* linked = registry.FindHandler(kOTPageItemWithLink);
  const NativeObjectHandler* item = registry.FindHandler(kOTPageItem);
  ASSERT_NE(linked, nullptr);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(linked->IsInTypeHierarchy());
  EXPECT_FALSE(linked->IsInVisitHierarchy());
  EXPECT_TRUE(item->IsInTypeHierarchy());
  std::vector<ClassID> linkedChildren, itemChildren;
  linked->GetChildTypes(&linkedChildren);
  item->GetChildTypes(&itemChildren);
  EXPECT_EQ(linkedChildren, itemChildren);
  std::vector<ClassID> visitTypes;
  fSession.Service()->GetVisitTypes(&visitTypes);
  EXPECT_EQ(std::count(visitTypes.begin(), visitTypes.end(), kOTPageItemWithLink), 0);
  EXPECT_EQ(std::count(visitTypes.begin(), visitTypes.end(), kOTPageItem), 1);
}

TEST_F(NativeObjectHandler_PageItemTest, ShownAsPageItems) {
  // Items and their facets can be shown, a graphic through its frame; a UID that names nothing not.
  struct Case {
    ClassID type;
    uint32 item;
    bool showable;
  };
  const Case cases[] = {{kOTPageItem, 50, true}, {kOTGraphic, 21, true},   {kOTImage, 21, true},
                        {kOTGroup, 30, true},    {kOTTextFrame, 40, true}, {kOTPageItem, 9999, false}};
  for (const Case& c : cases)
    EXPECT_EQ(fSession.Service()->CanShowObject(fSession.ID(fDoc, c.type, c.item)), c.showable)
        << "type " << c.type.Get() << " item " << c.item;
}

}  // namespace
