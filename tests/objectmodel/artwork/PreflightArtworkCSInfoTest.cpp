// Colour spaces of drawn paints: families, component entries, the process and CMYK plate maps, spot
// and "All" lists, alpha; derived spaces; indexed colours inside the table; and a plate index that the
// space's own definition puts outside the maps, which is skipped.
#include <gtest/gtest.h>

#include "ArtworkTestSession.h"
#include "graphics/ColorSpace.h"
#include "host/Binder.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"

namespace artworktest {
namespace {

using artwork::ComponentType;
using artwork::CSFamily;
using qgm::ColorSpace;

InterfacePtr<IPreflightArtworkCSInfo> Info(const qgm::Ref<ColorSpace>& space) {
  return InterfacePtr<IPreflightArtworkCSInfo>(
      artwork::CreateCSInfo(qgmclient::GraphicsRef::Share(qgm::ToHandle(space.get()))));
}

// Collects the component types by index until the list ends. kNone has two uses: a real entry, as
// for the colorant "None", and the answer past the end. So the loop stops only when the type is
// kNone and the index has also reached the component count. The DeviceN of Gold, All and None must
// give {1, 2, 5}, which a test on the type alone would cut to {1, 2}.
std::vector<uint32> Types(IPreflightArtworkCSInfo* info) {
  std::vector<uint32> types;
  for (uint32 i = 0;; ++i) {
    const uint32 t = info->GetComponent(i, nullptr);
    if (t == uint32(ComponentType::kNone) && i >= info->GetComponentCount()) break;
    types.push_back(t);
  }
  return types;
}

// The order of the list becomes the order of the components: CMYK followed by two separations
// gives process components 0 to 3, then 4 and 5.
qgm::Ref<ColorSpace> NChannel(std::vector<qgm::Ref<ColorSpace>> spaces) {
  qgm::Ref<qgm::ColorSpaceList> list = qgm::Make<qgm::ColorSpaceList>();
  for (auto& s : spaces) list->Append(s);
  return ColorSpace::MakeNChannel(list, false);
}

class PreflightArtworkCSInfoTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a session that
  // failed to start, and the problem text is printed.
  void SetUp() override { ASSERT_EQ(fSession.problem(), ""); }
  ArtworkTestSession fSession;
};

// Each row gives one space and all its expected answers. In the types, 0 is a process component, 1
// a spot, 2 "All", 4 alpha and 5 none.
TEST_F(PreflightArtworkCSInfoTest, SpacesAreSortedIntoFamiliesAndComponents) {
  qgm::Ref<ColorSpace> cmyk = ColorSpace::MakeDevice(kQGMFamilyCMYK, false);
  const struct {
    const char* name;
    qgm::Ref<ColorSpace> space;
    CSFamily family;
    std::vector<uint32> types;
    // The four lists hold component indexes. The plates list has four slots in every row, with -1
    // where no component feeds the plate, while the process list has one slot per component of the
    // process space. Gray therefore has process {0} but no CMYK plate. In the N-channel row "All"
    // is component 4 and Gold is component 5.
    std::vector<int32> plates, process, spots, all;
  } cases[] = {
      {"gray",
       ColorSpace::MakeDevice(kQGMFamilyGray, false),
       CSFamily::kGray,
       {0},
       {-1, -1, -1, -1},
       {0},
       {},
       {}},
      {"rgb",
       ColorSpace::MakeDevice(kQGMFamilyRGB, false),
       CSFamily::kRGB,
       {0, 0, 0},
       {-1, -1, -1, -1},
       {0, 1, 2},
       {},
       {}},
      {"cmyk", cmyk, CSFamily::kCMYK, {0, 0, 0, 0}, {0, 1, 2, 3}, {0, 1, 2, 3}, {}, {}},
      {"cmyk+alpha",
       ColorSpace::MakeDevice(kQGMFamilyCMYK, true),
       CSFamily::kCMYK,
       {0, 0, 0, 0, 4},
       {0, 1, 2, 3},
       {0, 1, 2, 3},
       {},
       {}},
      {"separation",
       ColorSpace::MakeSeparation("Orange", cmyk),
       CSFamily::kColorants,
       {1},
       {-1, -1, -1, -1},
       {},
       {0},
       {}},
      {"registration",
       ColorSpace::MakeSeparation("All", cmyk),
       CSFamily::kColorants,
       {2},
       {-1, -1, -1, -1},
       {},
       {},
       {0}},
      {"named DeviceN",
       ColorSpace::MakeDeviceN({"Gold", "All", "None"}, cmyk),
       CSFamily::kColorants,
       {1, 2, 5},
       {-1, -1, -1, -1},
       {},
       {0},
       {1}},
      // Process cyan to black, "All" and a spot: every process component mapped, so N-channel.
      {"N-channel",
       NChannel({cmyk, ColorSpace::MakeSeparation("All", cmyk), ColorSpace::MakeSeparation("Gold", cmyk)}),
       CSFamily::kNChannel,
       {0, 0, 0, 0, 2, 1},
       {0, 1, 2, 3},
       {0, 1, 2, 3},
       {5},
       {4}},
      // Spots only: no process space, so a colorant space.
      {"spot N-channel",
       NChannel({ColorSpace::MakeSeparation("Gold", cmyk), ColorSpace::MakeSeparation("Teal", cmyk)}),
       CSFamily::kColorants,
       {1, 1},
       {-1, -1, -1, -1},
       {},
       {0, 1},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IPreflightArtworkCSInfo> info = Info(c.space);
    // A fatal failure here leaves the whole test, so the rows after this one are not run; the
    // EXPECT lines below let the loop go on.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetFamily(), uint32(c.family));
    EXPECT_EQ(Types(info.get()), c.types);
    EXPECT_EQ(info->GetCMYKPlateMap(), c.plates);
    EXPECT_EQ(info->GetProcessMap(), c.process);
    EXPECT_EQ(info->GetSpotComponents(), c.spots);
    EXPECT_EQ(info->GetAllComponents(), c.all);
    // Past the entries: "none", and nothing written.
    uint32 value = 77;
    // The types list counts alpha too, so its size is the first index past the end: 1 for gray, 5
    // for CMYK with alpha.
    EXPECT_EQ(info->GetComponent(uint32(c.types.size()), &value), uint32(ComponentType::kNone));
    EXPECT_EQ(value, 77u);
  }
}

// With alpha the space has five entries: colours at 0 to 3 and alpha at 4. The total count
// includes it; the colour count and the index list do not.
TEST_F(PreflightArtworkCSInfoTest, AlphaIsAnEntryOfItsOwnAndCountsOnlyAmongAllComponents) {
  InterfacePtr<IPreflightArtworkCSInfo> info = Info(ColorSpace::MakeDevice(kQGMFamilyCMYK, true));
  EXPECT_EQ(info->GetAlphaIndex(), 4);
  EXPECT_EQ(info->GetComponentCount(), 5u);
  EXPECT_EQ(info->GetColorComponentCount(), 4u);
  EXPECT_EQ(info->GetComponentIndexes(), (std::vector<int32>{0, 1, 2, 3}));
  InterfacePtr<IPreflightArtworkCSInfo> without(info->QueryWithAlpha(false));
  ASSERT_TRUE(without);
  EXPECT_EQ(without->GetAlphaIndex(), -1);
  InterfacePtr<IPreflightArtworkCSInfo> same(info->QueryWithAlpha(true));
  // Compares the pointers, not the contents: asking for the alpha state the space already has must
  // give back the same object.
  EXPECT_EQ(same.get(), info.get());
}

TEST_F(PreflightArtworkCSInfoTest, DerivedSpaces) {
  qgm::Ref<ColorSpace> rgb = ColorSpace::MakeDevice(kQGMFamilyRGB, false);
  // The second argument is the number of entries, not the highest index: three entries of three
  // RGB bytes make the nine bytes given.
  InterfacePtr<IPreflightArtworkCSInfo> indexed =
      Info(ColorSpace::MakeIndexed(rgb, 3, {0, 0, 0, 9, 9, 9, 255, 0, 128}));
  InterfacePtr<IPreflightArtworkCSInfo> base(indexed->QueryBaseColorSpace());
  ASSERT_TRUE(base);
  EXPECT_EQ(base->GetFamily(), uint32(CSFamily::kRGB));
  InterfacePtr<IPreflightArtworkCSInfo> process(indexed->QueryProcessColorSpace());
  ASSERT_TRUE(process);
  EXPECT_EQ(process->GetFamily(), uint32(CSFamily::kRGB));
  // An indexed space renders in its base; a separation in an N-channel space of its colorant.
  InterfacePtr<IPreflightArtworkCSInfo> render(indexed->QueryRenderColorSpace(true));
  ASSERT_TRUE(render);
  EXPECT_EQ(render->GetFamily(), uint32(CSFamily::kRGB));
  // Alpha was asked for, so it follows the three RGB components at 0 to 2.
  EXPECT_EQ(render->GetAlphaIndex(), 3);
  qgm::Ref<ColorSpace> cmyk = ColorSpace::MakeDevice(kQGMFamilyCMYK, false);
  InterfacePtr<IPreflightArtworkCSInfo> spot = Info(ColorSpace::MakeSeparation("Orange", cmyk));
  InterfacePtr<IPreflightArtworkCSInfo> spotRender(spot->QueryRenderColorSpace(false));
  ASSERT_TRUE(spotRender);
  EXPECT_EQ(spotRender->GetSpotComponents(), std::vector<int32>{0});
  WideString name;
  spotRender->GetColorantName(&name, 0);
  EXPECT_EQ(name.GetUTF8String(), "Orange");
  // The same space when it already is what a rendering needs.
  InterfacePtr<IPreflightArtworkCSInfo> cmykInfo = Info(cmyk);
  InterfacePtr<IPreflightArtworkCSInfo> cmykRender(cmykInfo->QueryRenderColorSpace(false));
  EXPECT_EQ(cmykRender.get(), cmykInfo.get());
  // Only a space built on another one has a base; device CMYK answers null.
  EXPECT_FALSE(InterfacePtr<IPreflightArtworkCSInfo>(cmykInfo->QueryBaseColorSpace()));
}

TEST_F(PreflightArtworkCSInfoTest, IndexedColoursStayInsideTheTable) {
  qgm::Ref<ColorSpace> rgb = ColorSpace::MakeDevice(kQGMFamilyRGB, false);
  // Three whole entries and a partial fourth: the table holds what it holds whole.
  InterfacePtr<IPreflightArtworkCSInfo> info =
      Info(ColorSpace::MakeIndexed(rgb, 4, {0, 0, 0, 9, 9, 9, 255, 0, 128, 1}));
  // Ten bytes at three per entry make three whole entries with one byte left over, so the count is
  // 3 although 4 were declared.
  EXPECT_EQ(info->GetIndexedEntryCount(), 3u);
  std::vector<double> v;
  // Entry 2 starts at byte 2 * 3 = 6 and reads 255, 0, 128, each divided by 255.
  info->GetIndexedColorValues(2, &v);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_DOUBLE_EQ(v[0], 1.0);
  EXPECT_DOUBLE_EQ(v[1], 0.0);
  EXPECT_NEAR(v[2], 128.0 / 255.0, 1e-12);
  std::vector<double> untouched{42};
  // Index 3 is within the declared four entries but not within the three whole ones. The call must
  // leave the caller's vector as it was, neither cleared nor resized.
  info->GetIndexedColorValues(3, &untouched);
  EXPECT_EQ(untouched, std::vector<double>{42});
  // Lab entries: L on 0-100, a and b around 0.
  InterfacePtr<IPreflightArtworkCSInfo> lab =
      Info(ColorSpace::MakeIndexed(ColorSpace::MakeDevice(kQGMFamilyLab, false), 1, {255, 128, 0}));
  // The vector still holds three RGB values and must be replaced, not extended. L is 255 / 255 *
  // 100 = 100, a is 128 - 128 = 0 and b is 0 - 128 = -128.
  lab->GetIndexedColorValues(0, &v);
  EXPECT_EQ(v, (std::vector<double>{100.0, 0.0, -128.0}));
}

// A colour space table whose N-channel definition puts component 1 at plate 7.
const QGMColorSpaceProcs* gReal = nullptr;
// Calls the real procedure first and then changes only its plate answer for component 1. A plain
// function pointer carries no state, so gReal must be set before this can be called. The caller
// may pass a null plate, and errors go through unchanged.
ZIBErr BadPlate(ZIBRef space, int32 c, ZIBRef* componentSpace, int32* plate) {
  const ZIBErr e = gReal->GetNChannelDef(space, c, componentSpace, plate);
  if (e == kZIBNoError && c == 1 && plate) *plate = 7;
  return e;
}

TEST_F(PreflightArtworkCSInfoTest, APlateIndexOutsideTheProcessSpaceIsSkipped) {
  gReal = static_cast<const QGMColorSpaceProcs*>(
      ZIBClientGetInterface(QGMColorSpaceProcs::kName, QGMColorSpaceProcs::kVersion));
  ASSERT_TRUE(gReal);
  // Static, so the table's address stays valid after the test returns.
  static QGMColorSpaceProcs patched;
  // The whole table is copied before one entry is replaced, so every other call still reaches the
  // real procedures.
  patched = *gReal;
  patched.GetNChannelDef = &BadPlate;
  const QGMColorSpaceProcs* real = gReal;
  // The real table is taken out before the patched one goes in under the same name and version. No
  // ASSERT may stand between here and the restore below: its early return would leave the patched
  // table registered for later tests.
  ZIBUnregisterInterface(QGMColorSpaceProcs::kName, QGMColorSpaceProcs::kVersion);
  ZIBRegisterInterface(QGMColorSpaceProcs::kName, QGMColorSpaceProcs::kVersion, &patched);
  InterfacePtr<IPreflightArtworkCSInfo> cmyk = Info(ColorSpace::MakeDevice(kQGMFamilyCMYK, false));
  // Gold is component 0 here, so the component given plate 7 is cyan, not magenta as in the plain
  // CMYK space.
  InterfacePtr<IPreflightArtworkCSInfo> spots =
      Info(NChannel({ColorSpace::MakeSeparation("Gold", ColorSpace::MakeDevice(kQGMFamilyCMYK, false)),
                     ColorSpace::MakeDevice(kQGMFamilyCMYK, false)}));
  ZIBUnregisterInterface(QGMColorSpaceProcs::kName, QGMColorSpaceProcs::kVersion);
  ZIBRegisterInterface(QGMColorSpaceProcs::kName, QGMColorSpaceProcs::kVersion, real);
  // Magenta's definition is out of range: it carries no ink, the maps keep -1 for its plate, and
  // nothing is written past them.
  EXPECT_EQ(Types(cmyk.get()), (std::vector<uint32>{0, 5, 0, 0}));
  EXPECT_EQ(cmyk->GetCMYKPlateMap(), (std::vector<int32>{0, -1, 2, 3}));
  EXPECT_EQ(cmyk->GetProcessMap(), (std::vector<int32>{0, -1, 2, 3}));
  // One process component without a valid plate is enough to stop the space counting as N-channel.
  // Its process map is then empty, not filled with -1.
  EXPECT_EQ(spots->GetFamily(), uint32(CSFamily::kColorants));
  EXPECT_EQ(spots->GetProcessMap(), std::vector<int32>{});
}

}  // namespace
}  // namespace artworktest
