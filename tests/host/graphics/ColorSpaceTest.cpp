// Colour spaces: components of each family, N-channel definitions, colorant names, alpha clones, an
// indexed table shorter than its entries and the limits of DeviceN.
#include "graphics/ColorSpace.h"

#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"

namespace {

using namespace qgm;

// Makes colour spaces through the ColorSpace factories and checks what they answer about
// components, plates and colorants. A factory reports bad input by returning a null Ref, so
// refusals are tested with EXPECT_FALSE and good spaces with ASSERT_TRUE before they are used.
// NChannelDef is the central query: it splits a space's component index into the part that owns it
// and the plate within that part.
class ColorSpaceTest : public gfxtest::GraphicsTest {};

TEST_F(ColorSpaceTest, DeviceSpacesCountTheirComponentsWithAndWithoutAlpha) {
  // Table: family -> colour components; alpha adds one component but no colour component.
  const struct {
    int32 family;
    int32 components;
  } cases[] = {{kQGMFamilyGray, 1}, {kQGMFamilyRGB, 3}, {kQGMFamilyCMYK, 4}, {kQGMFamilyLab, 3}};
  for (const auto& c : cases) {
    Ref<ColorSpace> plain = ColorSpace::MakeDevice(c.family, false);
    Ref<ColorSpace> alpha = ColorSpace::MakeDevice(c.family, true);
    ASSERT_TRUE(plain && alpha) << c.family;
    EXPECT_EQ(plain->NumColorComponents(), c.components);
    EXPECT_EQ(plain->NumComponents(), c.components);
    EXPECT_EQ(alpha->NumColorComponents(), c.components);
    EXPECT_EQ(alpha->NumComponents(), c.components + 1);
    Ref<ColorSpace> back = alpha->CloneAlpha(false);
    EXPECT_FALSE(back->HasAlpha());
    EXPECT_EQ(back->Family(), c.family);
  }
  // A separation also needs a colorant name, which MakeDevice has no argument for, so it gives
  // null.
  EXPECT_FALSE(ColorSpace::MakeDevice(kQGMFamilySeparation, false));
}

TEST_F(ColorSpaceTest, NChannelComponentsNameTheirSpaceAndPlate) {
  // An N-channel space of CMYK and a separation: components 0-3 are the CMYK plates, 4 the spot.
  auto list = Make<ColorSpaceList>();
  list->Append(ColorSpace::MakeDevice(kQGMFamilyCMYK, false));
  // The separation counts as one component whatever its alternate has, so the list gives 4 + 1 = 5
  // colour components, and the alpha asked for below makes 6.
  list->Append(ColorSpace::MakeSeparation("Orange", ColorSpace::MakeDevice(kQGMFamilyCMYK, false)));
  Ref<ColorSpace> n = ColorSpace::MakeNChannel(list, true);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->Family(), kQGMFamilyDeviceN);
  EXPECT_EQ(n->NumColorComponents(), 5);
  EXPECT_EQ(n->NumComponents(), 6);
  EXPECT_EQ(n->NChannelList(), list.get());
  for (int32 c = 0; c < 4; ++c) {
    // Both outputs are reset on each pass, so an answer left from the component before cannot
    // satisfy the checks.
    const ColorSpace* part = nullptr;
    int32 plate = -1;
    ASSERT_TRUE(n->NChannelDef(c, &part, &plate));
    EXPECT_EQ(part->Family(), kQGMFamilyCMYK);
    EXPECT_EQ(plate, c);
    EXPECT_EQ(n->Colorant(c), nullptr);
  }
  const ColorSpace* part = nullptr;
  int32 plate = -1;
  ASSERT_TRUE(n->NChannelDef(4, &part, &plate));
  EXPECT_EQ(part->Family(), kQGMFamilySeparation);
  // Plates are counted within their own part: component 4 of the whole space is plate 0 of the
  // separation.
  EXPECT_EQ(plate, 0);
  EXPECT_STREQ(n->Colorant(4), "Orange");
  // Index 5 is the alpha component, which has no definition; the valid indices end at
  // NumColorComponents() - 1.
  EXPECT_FALSE(n->NChannelDef(5, &part, &plate));
}

TEST_F(ColorSpaceTest, NamedDeviceNAndSeparationsAnswerTheirColorants) {
  Ref<ColorSpace> dn = ColorSpace::MakeDeviceN({"Cyan", "All", "Orange"}, ColorSpace::MakeDevice(kQGMFamilyCMYK, false));
  ASSERT_TRUE(dn);
  EXPECT_STREQ(dn->Colorant(1), "All");
  const ColorSpace* part = nullptr;
  int32 plate = 0;
  ASSERT_TRUE(dn->NChannelDef(0, &part, &plate));
  // A DeviceN made from names alone has no component spaces. The call still succeeds, so callers
  // must test the part for null before using it.
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(plate, -1);
  Ref<ColorSpace> sep = ColorSpace::MakeSeparation("All", nullptr);
  ASSERT_TRUE(sep);
  ASSERT_TRUE(sep->NChannelDef(0, &part, &plate));
  // A separation is its own single part, so the pointer is the space itself and holds no extra
  // reference.
  EXPECT_EQ(part, sep.get());
  EXPECT_FALSE(ColorSpace::MakeSeparation("", nullptr));
  EXPECT_FALSE(ColorSpace::MakeDeviceN({}, nullptr));
  // One name more than kQGMMaxComponents, the smallest list that is too long.
  EXPECT_FALSE(ColorSpace::MakeDeviceN(std::vector<std::string>(size_t(kQGMMaxComponents) + 1, "Spot"), nullptr));
}

TEST_F(ColorSpaceTest, AnIndexedTableShorterThanItsEntriesKeepsTheEntriesItHoldsWhole) {
  // 256 entries declared over RGB, 7 bytes given: two whole entries, and nothing beyond the table.
  Ref<ColorSpace> idx =
      ColorSpace::MakeIndexed(ColorSpace::MakeDevice(kQGMFamilyRGB, false), 256, {255, 0, 128, 1, 2, 3, 9});
  ASSERT_TRUE(idx);
  // 7 bytes / 3 per RGB entry = 2, so 6 bytes stay and the trailing 9 is dropped.
  EXPECT_EQ(idx->IndexedEntries(), 2);
  EXPECT_EQ(idx->IndexedComponents(), 3);
  EXPECT_EQ(idx->IndexedTable().size(), 6u);
  // A pixel of an indexed space is one index; the three RGB values belong to the base.
  EXPECT_EQ(idx->NumComponents(), 1);
  // Bases that cannot be indexed.
  EXPECT_FALSE(ColorSpace::MakeIndexed(idx, 2, {0, 1}));
  EXPECT_FALSE(ColorSpace::MakeIndexed(ColorSpace::MakeDevice(kQGMFamilyRGB, true), 1, {0, 0, 0}));
  // The base is acceptable here; the negative entry count is what is refused.
  EXPECT_FALSE(ColorSpace::MakeIndexed(ColorSpace::MakeDevice(kQGMFamilyRGB, false), -1, {}));
}

}  // namespace
