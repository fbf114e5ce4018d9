// The layer handlers: a spread layer's page items, found by drawing it within the page scope, the
// pasteboard and non-printing options; how layers are described.
#include <gtest/gtest.h>

#include "NativeModelTestSession.h"
#include "host/IDataBase.h"
#include "host/IDocumentLayer.h"
#include "host/ILayerList.h"
#include "host/ISpread.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using nativetest::FakeExpansionHelper;
using Children = std::vector<std::string>;

class NativeObjectHandler_LayerTest : public nativetest::ScopeTest {
 protected:
  // The spread layer of the document layer `layer` on the spread.
  uint32 SpreadLayer(uint32 spread, uint32 layer) {
    IDataBase* db = fDoc->GetDocDataBase();
    InterfacePtr<ISpread> s(static_cast<ISpread*>(db->Instantiate(UID(spread), kSpreadIID)));
    InterfacePtr<IDocumentLayer> l(
        static_cast<IDocumentLayer*>(db->Instantiate(UID(layer), kDocumentLayerIID)));
    InterfacePtr<IQRUnknown> sl(s && l ? s->QueryLayer(l) : nullptr);
    return ::GetUID(sl).Get();
  }
  Children Expand(uint32 spread, uint32 layer) {
    FakeExpansionHelper helper(fSession.Service(), fOptions);
    helper.SetCurrent(fSession.ID(fDoc, kOTSpreadLayer, SpreadLayer(spread, layer)));
    fSession.Service()->IterateChildren(&helper);
    return helper.children;
  }
};

TEST_F(NativeObjectHandler_LayerTest, PageScopePasteboardAndNonPrinting) {
  // Each page in scope is drawn grown by the bleed (9 pt), so an item on the pasteboard counts only
  // when the whole spread is in scope and the pasteboard option is on; items in a group are secondary;
  // non-printing items count only with the non-printing option.
  struct Case {
    const char* range;  // nil: every page
    bool pasteboard;
    bool nonPrinting;
    Children children;
  };
  const Case cases[] = {
      {nullptr, false, false, {"OTPageItem:70", "OTPageItem:75", "OTPageItem:71", "OTPageItem:73 secondary"}},
      {nullptr,
       true,
       false,
       {"OTPageItem:70", "OTPageItem:71", "OTPageItem:73 secondary", "OTPageItem:74", "OTPageItem:75"}},
      {nullptr,
       true,
       true,
       {"OTPageItem:70", "OTPageItem:71", "OTPageItem:72 secondary", "OTPageItem:73 secondary",
        "OTPageItem:74", "OTPageItem:75"}},
      {nullptr,
       false,
       true,
       {"OTPageItem:70", "OTPageItem:75", "OTPageItem:71", "OTPageItem:72 secondary",
        "OTPageItem:73 secondary"}},
      {"3", true, false, {"OTPageItem:71", "OTPageItem:73 secondary"}},
      {"2", false, false, {"OTPageItem:70", "OTPageItem:75"}},
      {"1", true, false, {}},
  };
  for (const Case& c : cases) {
    fOptions->SetTransientID(
        uint32(c.range ? PreflightPageScope::kPageRange : PreflightPageScope::kAllPages));
    fOptions->SetTransientText(QRString(c.range ? c.range : ""));
    fOptions->SetOptionPB(c.pasteboard);
    fOptions->SetOptionNp(c.nonPrinting);
    EXPECT_EQ(Expand(60, 30), c.children)
        << (c.range ? c.range : "all") << " pb " << c.pasteboard << " np " << c.nonPrinting;
  }
}

TEST_F(NativeObjectHandler_LayerTest, LayersThatDoNotPrintOrShow) {
  // Items of a layer that does not print count only with the non-printing option; a hidden layer's
  // items are drawn for inspection (the layer scope decides whether its spread layer is expanded).
  EXPECT_EQ(Expand(60, 32), Children{});
  EXPECT_EQ(Expand(60, 31), Children{"OTPageItem:76"});
  fOptions->SetOptionNp(kTrue);
  EXPECT_EQ(Expand(60, 32), Children{"OTPageItem:77"});
}

TEST_F(NativeObjectHandler_LayerTest, ASpreadLayerOfAnotherSpread) {
  // Only the spread's own items are reached.
  EXPECT_EQ(Expand(40, 30), Children{"OTPageItem:50"});
  EXPECT_EQ(Expand(80, 30), Children{});
}

TEST_F(NativeObjectHandler_LayerTest, LayersAreDescribedByOneKey) {
  // Document layers and spread layers read "kPreflightOD_Layer", translated where shown, and are not shown.
  for (const PreflightObjectID& id :
       {fSession.ID(fDoc, kOTDocumentLayer, 30), fSession.ID(fDoc, kOTSpreadLayer, SpreadLayer(60, 30))}) {
    QRString text;
    fSession.Service()->GetObjectDescription(&text, id);
    EXPECT_EQ(text.GetUTF8String(), "kPreflightOD_Layer");
    EXPECT_TRUE(text.IsTranslatable());
    EXPECT_FALSE(fSession.Service()->CanShowObject(id));
  }
}

}  // namespace
