// The book and document handlers: what a document offers under each page scope and which types are
// wanted, and how both are described.
#include <gtest/gtest.h>

#include "NativeModelTestSession.h"
#include "objectmodel/native/NativeObjectHandler.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using nativetest::FakeExpansionHelper;
using Children = std::vector<std::string>;

const Children kLists = {"OTStoryList:1",         "OTSwatchList:1",      "OTCharStyleList:1",
                         "OTParaStyleList:1",     "OTObjectStyleList:1", "OTTableStyleList:1",
                         "OTTableCellStyleList:1"};

Children Join(Children a, const Children& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class NativeObjectHandler_DocumentTest : public nativetest::ScopeTest {
 protected:
  // The children the document offers with the options as they stand.
  FakeExpansionHelper Expand(std::set<ClassID> wanted = {}) {
    FakeExpansionHelper helper(fSession.Service(), fOptions);
    helper.SetWanted(std::move(wanted));
    helper.SetCurrent(fSession.ID(fDoc, kOTDocument, 1));
    fSession.Service()->IterateChildren(&helper);
    return helper;
  }
  void SetRange(const char* range) {
    fOptions->SetTransientID(uint32(PreflightPageScope::kPageRange));
    fOptions->SetTransientText(QRString(range));
  }
};

TEST_F(NativeObjectHandler_DocumentTest, PageScopeDecidesSpreadsAndPages) {
  // Spreads come in the first-appearance order of the range's pages, pages in range order; layers and
  // the facets do not depend on the range, and a range that cannot be parsed puts no page in scope.
  const Children layers = {"OTDocumentLayer:30", "OTDocumentLayer:31", "OTDocumentLayer:32"};
  const Children facets = Join({"OTSpelling:1", "OTTrackedChange:1"}, kLists);
  struct Case {
    const char* range;  // nil: every page
    Children spreads;
    Children pages;
  };
  const Case cases[] = {
      {nullptr,
       {"OTSpread:40", "OTSpread:60", "OTSpread:80"},
       {"OTPage:41 unlinked", "OTPage:61 unlinked", "OTPage:62 unlinked", "OTPage:81 unlinked"}},
      {"3, 1", {"OTSpread:60", "OTSpread:40"}, {"OTPage:62 unlinked", "OTPage:41 unlinked"}},
      {"2-3", {"OTSpread:60"}, {"OTPage:61 unlinked", "OTPage:62 unlinked"}},
      {"+4", {"OTSpread:80"}, {"OTPage:81 unlinked"}},
      {"no such page", {}, {}},
  };
  for (const Case& c : cases) {
    if (c.range) SetRange(c.range);
    const FakeExpansionHelper helper = Expand();
    EXPECT_EQ(helper.children, Join(Join(Join(c.spreads, layers), c.pages), facets))
        << (c.range ? c.range : "all");
  }
}

TEST_F(NativeObjectHandler_DocumentTest, OnlyWantedTypesAreAsked) {
  // Types that no rule needs are not looked up; the list facets are offered all the same (and refused).
  struct Case {
    std::set<ClassID> wanted;
    Children children;
  };
  const Case cases[] = {
      {{kOTPage}, {"OTPage:41 unlinked", "OTPage:61 unlinked", "OTPage:62 unlinked", "OTPage:81 unlinked"}},
      {{kOTDocumentLayer, kOTSpelling},
       {"OTDocumentLayer:30", "OTDocumentLayer:31", "OTDocumentLayer:32", "OTSpelling:1"}},
      {{kOTTrackedChange, kOTSwatchList}, {"OTTrackedChange:1", "OTSwatchList:1"}},
  };
  for (const Case& c : cases) {
    const FakeExpansionHelper helper = Expand(c.wanted);
    EXPECT_EQ(helper.children, c.children);
    EXPECT_EQ(helper.refused.size(), 7u - (c.wanted.count(kOTSwatchList) ? 1u : 0u));
  }
}

TEST_F(NativeObjectHandler_DocumentTest, ABookOffersNothing) {
  // The native model adds no children under a book.
  FakeExpansionHelper helper(fSession.Service(), fOptions);
  helper.SetCurrent(fSession.ID(fDoc, kOTBook, 1));
  fSession.Service()->IterateChildren(&helper);
  EXPECT_TRUE(helper.children.empty());
  EXPECT_TRUE(helper.refused.empty());
}

TEST_F(NativeObjectHandler_DocumentTest, DescriptionsAreUntranslatedKeys) {
  // The book and the document are described by keys that are translated only where shown.
  for (auto [type, key] : {std::pair{kOTDocument, "Document"}, std::pair{kOTBook, "kPreflightOD_Book"}}) {
    QRString text;
    fSession.Service()->GetObjectDescription(&text, fSession.ID(fDoc, type, 1));
    EXPECT_EQ(text.GetUTF8String(), key);
    EXPECT_TRUE(text.IsTranslatable());
    EXPECT_FALSE(text.HasTranslated());
    EXPECT_FALSE(fSession.Service()->CanShowObject(fSession.ID(fDoc, type, 1)));
  }
}

}  // namespace
