// The list handlers: styles nested in groups at any depth become objects and the groups do not; the
// story and swatch lists; nothing is offered of a type no rule wants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NativeModelTestSession.h"
#include "host/IDataBase.h"
#include "host/IStyleInfo.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

class NativeObjectHandler_ListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.problem().empty()) << fSession.problem();
    fDoc = fSession.Open("text.qdoc");
    ASSERT_NE(fDoc, nullptr) << fSession.problem();
    fDB = ::GetDataBase(fDoc);
  }

  // The names (styles) or the UIDs of the children of the document's list of `type`.
  std::vector<std::string> Members(ClassID type, std::set<ClassID> wanted = {}) {
    InterfacePtr<IPreflightOptions> options = fSession.NewOptions();
    nativetest::FakeExpansionHelper helper(fSession.Service(), options);
    if (!wanted.empty()) helper.SetWanted(std::move(wanted));
    helper.SetCurrent(fSession.ID(fDoc, type, ::GetUID(fDoc).Get()));
    fSession.Service()->IterateChildren(&helper);
    std::vector<std::string> out;
    for (const PreflightObjectID& child : helper.accepted) {
      InterfacePtr<IStyleInfo> style(
          static_cast<IStyleInfo*>(fDB->Instantiate(objectinstance::ReadUID(child), kStyleInfoIID)));
      QRString name;
      if (style) style->GetName(&name);
      out.push_back(nativetest::Describe(child).substr(0, nativetest::Describe(child).find(':') + 1) +
                    (style ? name.GetUTF8String() : std::to_string(objectinstance::ReadUID(child).Get())));
    }
    return out;
  }

  nativetest::NativeModelTestSession fSession;
  IDocument* fDoc = nullptr;
  IDataBase* fDB = nullptr;
};

TEST_F(NativeObjectHandler_ListsTest, StylesAtAnyDepthOfTheirGroupsAreChildrenAndGroupsAreNot) {
  // Paragraph styles: "Body", then the group "Heads" holding "Heading" and the group "Deep" holding
  // "Heading 3"; the root style "[No Paragraph Style]" stands first.
  const std::vector<std::string> paragraph = Members(kOTParaStyleList);
  EXPECT_EQ(std::vector<std::string>(paragraph.end() - 3, paragraph.end()),
            (std::vector<std::string>{"OTParaStyle:Body", "OTParaStyle:Heading", "OTParaStyle:Heading 3"}));
  for (const std::string& p : paragraph) EXPECT_EQ(p.rfind("OTParaStyle:", 0), 0u) << p;
  const std::vector<std::string> character = Members(kOTCharStyleList);
  EXPECT_EQ(std::vector<std::string>(character.end() - 2, character.end()),
            (std::vector<std::string>{"OTCharStyle:Strong", "OTCharStyle:Emphasis"}));
  EXPECT_NE(std::find(Members(kOTObjectStyleList).begin(), Members(kOTObjectStyleList).end(),
                      "OTObjectStyle:Framed"),
            Members(kOTObjectStyleList).end());
}

TEST_F(NativeObjectHandler_ListsTest, AListOffersNothingOfATypeThatIsNotWanted) {
  EXPECT_TRUE(Members(kOTParaStyleList, {kOTCharStyle}).empty());
  EXPECT_TRUE(Members(kOTStoryList, {kOTSwatch}).empty());
  EXPECT_FALSE(Members(kOTCharStyleList, {kOTCharStyle}).empty());
}

TEST_F(NativeObjectHandler_ListsTest, StoriesAndSwatchesInListOrder) {
  EXPECT_EQ(Members(kOTStoryList), (std::vector<std::string>{"OTStory:100", "OTStory:110"}));
  const std::vector<std::string> swatches = Members(kOTSwatchList);
  EXPECT_GE(swatches.size(), 2u);
  for (const std::string& s : swatches) EXPECT_EQ(s.rfind("OTSwatch:", 0), 0u) << s;
}

TEST_F(NativeObjectHandler_ListsTest, ResourcesAreNotShownAndTheDocumentsFacetsNever) {
  const UID root = ::GetUID(fDoc);
  for (ClassID type : {kOTSpelling, kOTTrackedChange, kOTStoryList, kOTParaStyleList})
    EXPECT_FALSE(fSession.Service()->CanShowObject(fSession.ID(fDoc, type, root.Get()))) << type.Get();
}

}  // namespace
