// The spread handler: its pages in the page scope, its spread layers in the layer scope, its
// description and whether it can be shown.
#include <gtest/gtest.h>

#include "draw/HostView.h"

#include "NativeModelTestSession.h"
#include "host/IDataBase.h"
#include "host/ISpreadLayer.h"
#include "objectmodel/native/NativeObjectHandler.h"
#include "objectmodel/native/NativeObjectHandlerRegistry.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using nativetest::FakeExpansionHelper;
using Children = std::vector<std::string>;

class NativeObjectHandler_SpreadTest : public nativetest::ScopeTest {
 protected:
  FakeExpansionHelper Expand(uint32 spread, std::set<ClassID> wanted) {
    FakeExpansionHelper helper(fSession.Service(), fOptions);
    helper.SetWanted(std::move(wanted));
    helper.SetCurrent(fSession.ID(fDoc, kOTSpread, spread));
    helper.nodes.insert(fSession.ID(fDoc, kOTSpread, spread));
    fSession.Service()->IterateChildren(&helper);
    return helper;
  }
  // The spread layers a helper was given, named by their document layers' UIDs ("OTSpreadLayer of 30").
  Children LayersOf(const FakeExpansionHelper& helper) {
    Children named;
    IDataBase* db = fDoc->GetDocDataBase();
    for (const PreflightObjectID& id : helper.nodes) {
      if (id.GetClassID() != kOTSpreadLayer) continue;
      InterfacePtr<ISpreadLayer> layer(
          static_cast<ISpreadLayer*>(db->Instantiate(objectinstance::ReadUID(id), kSpreadLayerIID)));
      named.push_back("OTSpreadLayer of " + std::to_string(layer ? layer->GetDocLayerUID().Get() : 0));
    }
    return named;
  }
};

TEST_F(NativeObjectHandler_SpreadTest, LayerScopeDecidesSpreadLayers) {
  // Scope 0 takes every layer, 1 the visible ones, 2 the visible and printable ones; any other value
  // takes every layer.
  struct Case {
    int32 scope;
    Children layers;
  };
  const Case cases[] = {
      {0, {"OTSpreadLayer of 30", "OTSpreadLayer of 31", "OTSpreadLayer of 32"}},
      {1, {"OTSpreadLayer of 30", "OTSpreadLayer of 32"}},
      {2, {"OTSpreadLayer of 30"}},
      {7, {"OTSpreadLayer of 30", "OTSpreadLayer of 31", "OTSpreadLayer of 32"}},
  };
  for (const Case& c : cases) {
    fOptions->SetScope(c.scope);
    EXPECT_EQ(LayersOf(Expand(60, {kOTSpreadLayer})), c.layers) << c.scope;
  }
}

TEST_F(NativeObjectHandler_SpreadTest, PageScopeDecidesPages) {
  // Only the spread's pages that the range names are offered, linked under the spread.
  struct Case {
    const char* range;
    Children pages;
  };
  const Case cases[] = {
      {nullptr, {"OTPage:61", "OTPage:62"}}, {"3", {"OTPage:62"}}, {"1", {}}, {"no such page", {}}};
  for (const Case& c : cases) {
    if (c.range) {
      fOptions->SetTransientID(uint32(PreflightPageScope::kPageRange));
      fOptions->SetTransientText(QRString(c.range));
    }
    EXPECT_EQ(Expand(60, {kOTPage}).children, c.pages) << (c.range ? c.range : "all");
  }
}

TEST_F(NativeObjectHandler_SpreadTest, SpreadLayersOnlyWhenWanted) {
  // Without the spread-layer type wanted, the layers are not even looked at.
  const FakeExpansionHelper helper = Expand(60, {kOTPage});
  EXPECT_TRUE(LayersOf(helper).empty());
  EXPECT_TRUE(helper.refused.empty());
}

TEST_F(NativeObjectHandler_SpreadTest, DescribedByItsPages) {
  // A spread is described, translated at once, by the names of its pages.
  NativeObjectHandlerRegistry registry;
  const NativeObjectHandler* handler = registry.FindHandler(kOTSpread);
  ASSERT_NE(handler, nullptr);
  struct Case {
    uint32 spread;
    const char* text;
  };
  for (const Case& c : {Case{60, "Spread 2-3"}, Case{40, "Spread 1"}}) {
    InterfacePtr<IPreflightObject> object(
        fSession.Service()->CreatePreflightObject(fSession.ID(fDoc, kOTSpread, c.spread)));
    ASSERT_TRUE(object);
    QRString text;
    handler->GetObjectDescription(&text, object);
    EXPECT_EQ(text.GetUTF8String(), c.text);
    EXPECT_TRUE(text.HasTranslated());
  }
}

TEST_F(NativeObjectHandler_SpreadTest, SpreadsAndPagesCanBeShown) {
  // Spreads and pages are page items the layout can show: showing one scrolls the host's view to it.
  EXPECT_TRUE(fSession.Service()->CanShowObject(fSession.ID(fDoc, kOTSpread, 60)));
  EXPECT_TRUE(fSession.Service()->CanShowObject(fSession.ID(fDoc, kOTPage, 62)));
  hostdraw::ClearViewLog();
  EXPECT_TRUE(fSession.Service()->ShowObject(fSession.ID(fDoc, kOTSpread, 60)));
  ASSERT_FALSE(hostdraw::ViewLog().empty());
  EXPECT_EQ(hostdraw::ViewLog().back().kind, hostdraw::ViewRequest::Kind::kScrollIntoView);
  EXPECT_EQ(hostdraw::ViewLog().back().item.GetUID(), UID(60));
  EXPECT_FALSE(fSession.Service()->CanShowObject(fSession.ID(fDoc, kOTSpread, 999)));
  EXPECT_FALSE(fSession.Service()->CanShowObject(fSession.ID(fDoc, kOTDocumentLayer, 30)));
}

}  // namespace
