// The ink descriptor: name, kind, screen (none without a PPD), state and spot mark.
#include "PackageTestSession.h"

#include "host/IInkList.h"
#include "package/IInkDesc.h"

namespace packagetest {
namespace {

// Each test makes its own document and an unfilled descriptor, fills the descriptor through Init,
// then checks what the getters report.
class InkDescTest : public PackageTest {
 protected:
  static InterfacePtr<IInkDesc> Make() {
    return InterfacePtr<IInkDesc>(static_cast<IInkDesc*>(CreateObject(kInkDescBoss, kInkDescIID)));
  }
  // Looks the ink up by name in the list on the document's workspace and pairs the UID found with
  // the document's database.
  static UIDRef Ink(IDocument* doc, const char* name) {
    InterfacePtr<IInkList> inks(static_cast<IInkList*>(doc->GetDocWorkSpace().Instantiate(kInkListIID)));
    return UIDRef(doc->GetDocDataBase(), inks->FindInk(QRString(std::string_view(name))));
  }
  // The argument is spliced in as raw JSON, so it must be a complete value: {"noPPD": true} ends
  // the text as "printSettings": {"noPPD": true}}.
  IDocument* Doc(const std::string& printSettings) {
    return Build(R"({"format": "quill-document", "version": 1, "spreads": [{"pages": [{}]}],
        "swatches": [{"name": "Gold", "model": "lab", "values": [60, 5, 40], "spot": true}],
        "printSettings": )" + printSettings + "}");
  }
};

TEST_F(InkDescTest, ADescriptorNeverFilledIsEmpty) {
  // State 2, kind 0, not valid.
  InterfacePtr<IInkDesc> d = Make();
  EXPECT_FALSE(d->IsStateOne());
  EXPECT_EQ(d->GetKind(), 0u);
  EXPECT_FALSE(d->IsValid());
  EXPECT_FALSE(d->Init(UIDRef(), nullptr, 1, kTrue));
}

TEST_F(InkDescTest, InksAreDescribedWithTheirScreensWhenAPPDApplies) {
  // Table: ink, state, mark spots -> kind, state one, spot flag, angle and frequency.
  IDocument* doc = Doc(R"({"inks": [{"name": "Gold", "angle": 30, "frequency": 133, "neutralDensity": 0.4}]})");
  // Cyan keeps spot false although markSpots is kTrue, so the flag needs a spot ink as well as the
  // request. The two Gold rows differ only in state and markSpots: kind, angle and frequency must
  // not follow them.
  const struct {
    const char* ink;
    uint32 state;
    bool16 markSpots;
    uint32 kind;
    bool stateOne, spot;
    QRReal angle, lpi;
  } cases[] = {{"Process Cyan", 1, kTrue, 1, true, false, 15, 150},
               {"Gold", 1, kTrue, 2, true, true, 30, 133},
               {"Gold", 0, kFalse, 2, false, false, 30, 133}};
  for (const auto& c : cases) {
    InterfacePtr<IInkDesc> d = Make();
    ASSERT_TRUE(d->Init(Ink(doc, c.ink), doc, c.state, c.markSpots));
    QRString name;
    // No row expects -1, so a getter that leaves its argument untouched fails the comparison.
    QRReal angle = -1, lpi = -1, density = -1;
    d->GetName(&name);
    d->GetAngle(&angle);
    d->GetLinesPerInch(&lpi);
    d->GetValueC(&density);
    EXPECT_EQ(name.GetUTF8String(), c.ink);
    EXPECT_EQ(d->GetKind(), c.kind) << c.ink;
    EXPECT_EQ(d->IsStateOne() != kFalse, c.stateOne) << c.ink;
    EXPECT_EQ(d->GetSpotFlag() != kFalse, c.spot) << c.ink;
    EXPECT_EQ(angle, c.angle) << c.ink;
    EXPECT_EQ(lpi, c.lpi) << c.ink;
    EXPECT_TRUE(d->IsValid());
    UIDRef ref;
    d->GetInkRef(&ref);
    EXPECT_EQ(ref, Ink(doc, c.ink));
    // The settings give a density for Gold only, so Cyan's is not checked.
    if (c.kind == 2) {
      EXPECT_EQ(density, 0.4);
    }
  }
}

TEST_F(InkDescTest, WithoutAPPDTheScreenReadsZero) {
  // The print settings' no-PPD query answers 1: angle and lines per inch are 0.
  IDocument* doc = Doc(R"({"noPPD": true})");
  InterfacePtr<IInkDesc> d = Make();
  ASSERT_TRUE(d->Init(Ink(doc, "Process Magenta"), doc, 1, kFalse));
  // Starting from 0 would let a getter that writes nothing pass.
  QRReal angle = -1, lpi = -1;
  d->GetAngle(&angle);
  d->GetLinesPerInch(&lpi);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(lpi, 0);
}

}  // namespace
}  // namespace packagetest
