// Tests of the object-type table, the native type names, the two hierarchies and the subpart keys.
#include "objectmodel/native/ObjectTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace objecttypes;

std::vector<uint32> Codes(std::span<const ClassID> types) {
  std::vector<uint32> out;
  for (ClassID t : types) out.push_back(t.Get());
  return out;
}

TEST(ObjectTypesTest, NativeTypesRunFrom80385To80444WithGaps) {
  // 54 native types from 80385 to 80444; 80407, 80410 and 80422 name nothing; the artwork model has
  // 80411, 80412 and 80425.
  std::vector<uint32> native;
  std::vector<uint32> artwork;
  for (const ObjectTypeInfo& row : ObjectTypeTable())
    (row.model == ObjectModel::kNative ? native : artwork).push_back(row.type.Get());
  EXPECT_EQ(native.size(), 54u);
  EXPECT_EQ(native.front(), 80385u);
  EXPECT_EQ(native.back(), 80444u);
  EXPECT_EQ(artwork, (std::vector<uint32>{80411, 80412, 80425}));
  for (uint32 none : {80407u, 80410u, 80422u, 80384u, 80445u}) EXPECT_EQ(FindObjectType(ClassID(none)), nullptr) << none;
}

TEST(ObjectTypesTest, RowsOfSomeTypes) {
  // Names, instance-data kinds and description keys as the table gives them.
  struct Case {
    ClassID type;
    const char* name;
    InstanceKind kind;
    const char* key;
    const char* keyWithParameter;
  };
  const Case cases[] = {
      {kOTBook, "OTBook", InstanceKind::kUID, "kPreflightOD_Book", ""},
      {kOTSpread, "OTSpread", InstanceKind::kUID, "kPreflightOD_Spread", "kPreflightOD_Spread ^1"},
      {kOTPage, "OTPage", InstanceKind::kUID, "kPreflightOD_Page ^1", ""},
      {kOTPageItem, "OTPageItem", InstanceKind::kUID, "", ""},
      {kOTWaxRun, "OTWaxRun", InstanceKind::kWaxRun, "", ""},
      {kOTTextParcel, "OTTextParcel", InstanceKind::kTextRange, "", ""},
      {kOTArtworkMark, "OTArtworkMark", InstanceKind::kArtwork, "", ""},
      {kOTTableCell, "OTTableCell", InstanceKind::kTableArea, "kPreflightOD_TableCell", "kPreflightOD_TableCells ^1"},
      {kOTTextCharacter, "OTTextCharacter", InstanceKind::kTextRange, "kGlyphDescription ^1 ^2", ""},
      {kOTTableCellStyleList, "OTTableCellStyleList", InstanceKind::kUID, "TableCell Style List", ""},
      {kOTWaxRunAdornment, "OTWaxRunAdornment", InstanceKind::kWaxRun, "", ""},
      {kOTEPSTextItem, "OTEPSTextItem", InstanceKind::kUID, "kPreflightOD_Graphic", ""},
  };
  for (const Case& c : cases) {
    const ObjectTypeInfo* row = FindObjectType(c.type);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->name, c.name);
    EXPECT_EQ(row->kind, c.kind) << c.name;
    EXPECT_EQ(row->descriptionKey, c.key) << c.name;
    EXPECT_EQ(row->descriptionKeyWithParameter, c.keyWithParameter) << c.name;
    EXPECT_EQ(FindObjectTypeByName(c.name), c.type);
  }
  EXPECT_EQ(FindObjectTypeByName("OTFont"), kInvalidClass);
  EXPECT_EQ(FindObjectTypeByName("OTNothing"), kInvalidClass);
}

TEST(ObjectTypesTest, HierarchyMembership) {
  // The type hierarchy leaves out images, PDFs, EPS, QLDD, media, EPS text, notes, swatches, the
  // linked page item and the five style types; the visit hierarchy leaves out only the linked page item.
  std::vector<uint32> noType;
  std::vector<uint32> noVisit;
  for (const ObjectTypeInfo& row : ObjectTypeTable()) {
    if (row.model != ObjectModel::kNative) continue;
    if (!row.inTypeHierarchy) noType.push_back(row.type.Get());
    if (!row.inVisitHierarchy) noVisit.push_back(row.type.Get());
  }
  EXPECT_EQ(noType, (std::vector<uint32>{80392, 80393, 80394, 80395, 80403, 80404, 80405, 80406, 80417, 80420, 80421,
                                         80442, 80443, 80444}));
  EXPECT_EQ(noVisit, (std::vector<uint32>{80443}));
}

TEST(ObjectTypesTest, NativeNameTableOrder) {
  // 55 names in the native model's order; "OTFont" is the 42nd and has no code; every other name has one.
  auto names = NativeTypeNames();
  ASSERT_EQ(names.size(), 55u);
  EXPECT_EQ(names[0], "OTBook");
  EXPECT_EQ(names[5], "OTSpreadLayer");
  EXPECT_EQ(names[41], "OTFont");
  EXPECT_EQ(names[54], "OTEPSTextItem");
  int withCode = 0;
  for (std::string_view n : names)
    if (FindObjectTypeByName(n) != kInvalidClass) ++withCode;
  EXPECT_EQ(withCode, 54);
}

TEST(ObjectTypesTest, ChildrenInTheirGivenOrder) {
  // Children lists keep their order; the visit hierarchy differs only under OTSpreadLayer.
  EXPECT_EQ(Codes(GetChildTypes(kOTDocument)),
            (std::vector<uint32>{80387, 80388, 80389, 80431, 80441, 80433, 80434, 80435, 80436, 80437, 80438, 80439}));
  EXPECT_EQ(Codes(GetChildTypes(kOTSpreadLayer)), (std::vector<uint32>{80390}));
  EXPECT_EQ(Codes(GetVisitChildTypes(kOTSpreadLayer)), (std::vector<uint32>{80390, 80415, 80418, 80416, 80409, 80413}));
  EXPECT_EQ(Codes(GetChildTypes(kOTPageItemWithLink)), Codes(GetChildTypes(kOTPageItem)));
  EXPECT_EQ(Codes(GetChildTypes(kOTTextParcel)), (std::vector<uint32>{80390, 80408, 80414, 80416, 80427}));
  EXPECT_EQ(Codes(GetVisitChildTypes(kOTTextParcel)), Codes(GetChildTypes(kOTTextParcel)));
  EXPECT_EQ(Codes(GetChildTypes(kOTTableCellStyleList)), (std::vector<uint32>{80421}));
  EXPECT_TRUE(GetChildTypes(kOTImage).empty());
  EXPECT_TRUE(GetChildTypes(ClassID(80407)).empty());
}

TEST(ObjectTypesTest, SubpartKeys) {
  // Subpart codes name their keys; 0x13A04, 0x13A09 and codes outside 0x13A01 to 0x13A1A have none.
  struct Case {
    uint32 code;
    const char* key;
  };
  const Case cases[] = {{80385, "kSubpartNone"},          {80386, "kSubpartNativeStroke"},
                        {80388, ""},                      {80392, "kSubpartFill"},
                        {80393, ""},                      {80398, "kSubpartTextUnderline"},
                        {80400, "kSubpartCellLeftBorder"}, {80407, "kSubpartBorder"},
                        {80408, "Bullets and Numbering"}, {80409, "Kenten"},
                        {80410, "Ruby"},                  {80411, ""},
                        {80384, ""},                      {0, ""}};
  for (const Case& c : cases) EXPECT_EQ(GetSubpartKey(ClassID(c.code)), c.key) << c.code;
}

}  // namespace
