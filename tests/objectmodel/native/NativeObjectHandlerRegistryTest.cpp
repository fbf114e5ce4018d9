// The handler registry: one handler per native type in ascending order, each of its kind's base.
#include <gtest/gtest.h>

#include "objectmodel/native/NativeObjectHandler.h"
#include "objectmodel/native/NativeObjectHandlerRegistry.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

TEST(NativeObjectHandlerRegistryTest, OneHandlerPerNativeTypeInAscendingOrder) {
  // 54 handlers from 80385 to 80444; positions outside the array and types without a handler give nil.
  NativeObjectHandlerRegistry registry;
  // Fatal on purpose, since the next lines dereference the handlers at positions 0 and 53.
  ASSERT_EQ(registry.GetCount(), 54);
  EXPECT_EQ(registry.GetHandlerAt(0)->GetType(), ClassID(80385));
  EXPECT_EQ(registry.GetHandlerAt(53)->GetType(), ClassID(80444));
  // Strictly less between neighbours proves the order of the whole array and also rules out two
  // handlers for one type.
  for (int32 i = 1; i < registry.GetCount(); ++i)
    EXPECT_LT(registry.GetHandlerAt(i - 1)->GetType(), registry.GetHandlerAt(i)->GetType());
  EXPECT_EQ(registry.GetHandlerAt(-1), nullptr);
  EXPECT_EQ(registry.GetHandlerAt(54), nullptr);
  // 80385 to 80444 spans 60 numbers, and 54 handlers leave 6 gaps: the first six codes here. With
  // the strict order above, every other number in the span must have a handler. The last two codes
  // lie just outside either end.
  for (uint32 code : {80407u, 80410u, 80411u, 80412u, 80422u, 80425u, 80384u, 80445u})
    EXPECT_EQ(registry.FindHandler(ClassID(code)), nullptr) << code;
}

TEST(NativeObjectHandlerRegistryTest, HandlersKnowTheirNamesAndBases) {
  // Each handler holds its type's name; style lists, text kinds and table areas have their own bases.
  NativeObjectHandlerRegistry registry;
  struct Case {
    ClassID type;
    const char* name;
    const char* base;
  };
  // At least one type for each base. OTSpelling and OTEPSTextItem are here because their handlers
  // are UID based, although their names suggest text.
  const Case cases[] = {
      {kOTDocument, "OTDocument", "uid"},
      {kOTSpreadLayer, "OTSpreadLayer", "uid"},
      {kOTParaStyleList, "OTParaStyleList", "style list"},
      {kOTTextParcel, "OTTextParcel", "text"},
      {kOTWaxRunAdornment, "OTWaxRunAdornment", "text"},
      {kOTTableFrameArea, "OTTableFrameArea", "table"},
      {kOTSpelling, "OTSpelling", "uid"},
      {kOTEPSTextItem, "OTEPSTextItem", "uid"},
  };
  for (const Case& c : cases) {
    const NativeObjectHandler* handler = registry.FindHandler(c.type);
    // Fatal because the handler is dereferenced just below.
    ASSERT_NE(handler, nullptr) << c.name;
    WideString name;
    handler->GetTypeName(&name);
    EXPECT_EQ(name.GetUTF8String(), c.name);
    // The first cast that succeeds names the base, so the order matters: a handler that is both a
    // style list and UID based must read "style list", which asking for UID based first would
    // hide. "none" matches no row, so a handler outside the four bases fails.
    const char* base = dynamic_cast<const NativeObjectHandler_StyleListBase*>(handler)   ? "style list"
                       : dynamic_cast<const NativeObjectHandler_UIDBased*>(handler)      ? "uid"
                       : dynamic_cast<const NativeObjectHandler_TextBase*>(handler)      ? "text"
                       : dynamic_cast<const NativeObjectHandler_TableCellBase*>(handler) ? "table"
                                                                                         : "none";
    // Compares the characters, as the two pointers may differ for equal text.
    EXPECT_STREQ(base, c.base) << c.name;
  }
}

}  // namespace

namespace {

TEST(NativeObjectHandlerRegistryTest, FixedDescriptionsOfTheDocumentsResources) {
  // Lists, styles, swatches and the document's facets read their fixed keys, whatever the object.
  NativeObjectHandlerRegistry registry;
  struct Case {
    ClassID type;
    const char* text;
  };
  // The texts are compared exactly as the handler sets them, some being kPreflightOD_ keys and
  // others plain words. Table models and table frames share one key.
  const Case cases[] = {
      {kOTGroup, "kPreflightOD_Group"},          {kOTStoryList, "Story List"},
      {kOTSwatchList, "Swatch List"},            {kOTCharStyleList, "Char Style List"},
      {kOTParaStyleList, "Para Style List"},     {kOTObjectStyleList, "Object Style List"},
      {kOTTableStyleList, "Table Style List"},   {kOTTableCellStyleList, "TableCell Style List"},
      {kOTSwatch, "kPreflightOD_Swatch"},        {kOTCharStyle, "Character Style"},
      {kOTParaStyle, "Paragraph Style"},         {kOTObjectStyle, "Object Style"},
      {kOTTableStyle, "Table Style"},            {kOTTableCellStyle, "Table Cell Style"},
      {kOTSpelling, "kPreflightOD_SpellCheckState"}, {kOTTrackedChange, "kPreflightOD_TrackedChange"},
      {kOTStory, "kPreflightOD_Story"},          {kOTTextNote, "kPreflightOD_Note"},
      {kOTTextFootnote, "kPreflightOD_Footnote"}, {kOTTableModel, "kPreflightOD_Table"},
      {kOTTableFrame, "kPreflightOD_Table"},     {kOTTextOtherWaxOwner, "kPreflightOD_TextFrame"}};
  for (const Case& c : cases) {
    // A fresh string for each row, so a handler that sets nothing cannot pass on the text of the
    // row before. The neighbouring table model and table frame rows expect the same text and would
    // hide that.
    QRString text;
    // The null object is part of the check: a fixed description must be given without reading the
    // object.
    registry.FindHandler(c.type)->GetObjectDescription(&text, nullptr);
    EXPECT_EQ(text.GetUTF8String(), c.text);
  }
}

}  // namespace
