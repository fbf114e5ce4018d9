// Styles in groups and the attributes in effect over text: the style hierarchies, the resolver,
// the strands' styles and local overrides, the scanner's attributes over a range, attribute reports.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "host/AttributeBossList.h"
#include "host/IAppliedConditions.h"
#include "host/IAttributeStrand.h"
#include "host/IBoolAttribute.h"
#include "host/IConditionPrefs.h"
#include "host/ISpellingStrand.h"
#include "host/IStrand.h"
#include "host/IStyleGroupHierarchy.h"
#include "host/IStyleGroupManager.h"
#include "host/IStyleInfo.h"
#include "host/IStyleResolver.h"
#include "host/ITextAttributeReport.h"
#include "host/ITextAttributeValue.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "text/StoryAttributes.h"
#include "text/TextAttributeBosses.h"

namespace texttest {
namespace {

class StyleAttributesTest : public TextDocumentTest {
 protected:
  void SetUp() override { OpenFixture("story.qdoc", false); }
  InterfacePtr<IStyleGroupManager> Groups(IID iid) {
    return InterfacePtr<IStyleGroupManager>(static_cast<IStyleGroupManager*>(fDoc->GetDocWorkSpace().Instantiate(iid)));
  }
  static double RealIn(const AttributeBossList& list, ClassID cls) {
    InterfacePtr<ITextAttributeValue> v(static_cast<ITextAttributeValue*>(list.QueryByClassID(cls, kTextAttributeValueIID)));
    return v ? v->GetReal() : -1;
  }
  InterfacePtr<IAttributeStrand> Strand(ClassID which) {
    InterfacePtr<ITextModel> model = At<ITextModel>(UID(100));
    return InterfacePtr<IAttributeStrand>(static_cast<IAttributeStrand*>(model->QueryStrand(which, kAttributeStrandIID)));
  }
};

TEST_F(StyleAttributesTest, GroupsNestAndOnlyStylesAreStyles) {
  // Below the paragraph root: the root style, Body, the group Heads and in it Heading; only the
  // styles answer kind 2, and each style names its style and what it is based on.
  InterfacePtr<IStyleGroupManager> paras = Groups(kParaStyleGroupManagerIID);
  ASSERT_TRUE(paras);
  InterfacePtr<IStyleGroupHierarchy> root(static_cast<IStyleGroupHierarchy*>(paras->QueryRootHierarchy(kStyleGroupHierarchyIID)));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetHierarchyType(), IStyleGroupHierarchy::kRootGroup);
  UIDList nodes;
  root->GetDescendents(&nodes, kStyleGroupHierarchyIID);
  std::vector<std::string> names;
  std::vector<int32> kinds;
  for (UID u : nodes.UIDs()) {
    InterfacePtr<IStyleGroupHierarchy> n = At<IStyleGroupHierarchy>(u);
    QRString name;
    n->GetName(&name);
    names.push_back(name.GetUTF8String());
    kinds.push_back(n->GetHierarchyType());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"[No Paragraph Style]", "Body", "Heads", "Heading"}));
  EXPECT_EQ(kinds, (std::vector<int32>{2, 2, 1, 2}));
  const UID heading = paras->FindStyleByName(QRString("Heading"));
  InterfacePtr<IStyleInfo> info = At<IStyleInfo>(heading);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetBasedOn(), paras->FindStyleByName(QRString("Body")));
  EXPECT_EQ(paras->GetRootStyleUID(), nodes.At(0));
  EXPECT_FALSE(Groups(kCharStyleGroupManagerIID)->FindStyleByName(QRString("Heading")).IsValid());
  for (IID kind : {kObjectStyleGroupManagerIID, kTableStyleGroupManagerIID, kCellStyleGroupManagerIID})
    EXPECT_TRUE(Groups(kind)->GetRootStyleUID().IsValid());
}

TEST_F(StyleAttributesTest, ResolvingFollowsParentsOverTheDefaults) {
  // Heading takes its own size and font over Body's space after over the document's defaults.
  InterfacePtr<IStyleResolver> resolver(fDoc, kStyleResolverIID);
  ASSERT_TRUE(resolver);
  AttributeBossList heading;
  resolver->ResolveStyle(Groups(kParaStyleGroupManagerIID)->FindStyleByName(QRString("Heading")), &heading);
  EXPECT_EQ(RealIn(heading, kTextAttrPointSize), 16);
  EXPECT_EQ(RealIn(heading, kParaAttrSpaceAfter), 4);
  EXPECT_EQ(RealIn(heading, kTextAttrHorizontalScale), 100) << "a default no style sets";
  InterfacePtr<ITextAttributeValue> font(static_cast<ITextAttributeValue*>(heading.QueryByClassID(kTextAttrFont, kTextAttributeValueIID)));
  EXPECT_EQ(font->GetText(), "DejaVu Sans");
  EXPECT_EQ(font->GetFontStyle(), "Bold");
  AttributeBossList none;
  resolver->ResolveStyle(kInvalidUID, &none);
  EXPECT_EQ(none.CountBosses(), 0);
}

TEST_F(StyleAttributesTest, StrandsGiveStylesAndLocalOverrides) {
  // "warmth" carries a local point size over no character style; the paragraph strand's runs are
  // whole paragraphs; the heading paragraph has no overrides.
  InterfacePtr<IAttributeStrand> chars = Strand(kCharAttrStrand);
  InterfacePtr<IAttributeStrand> paras = Strand(kParaAttrStrand);
  ASSERT_TRUE(chars && paras);
  const int32 warmth = 24;
  int32 start = -1, length = -1;
  AttributeBossList local;
  chars->GetLocalOverrides(warmth + 2, &local, &start, &length);
  EXPECT_EQ(start, warmth);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(RealIn(local, kTextAttrPointSize), 14);
  EXPECT_EQ(chars->GetStyleUID(warmth), Groups(kCharStyleGroupManagerIID)->GetRootStyleUID());
  EXPECT_EQ(chars->GetStyleUID(14), Groups(kCharStyleGroupManagerIID)->FindStyleByName(QRString("Emphasis")));
  paras->GetLocalOverrides(3, &local, &start, &length);
  EXPECT_TRUE(local.IsEmpty());
  EXPECT_EQ(length, 13);
  InterfacePtr<IStrand> extent(static_cast<IStrand*>(At<ITextModel>(UID(100))->QueryStrand(kParaAttrStrand, kStrandIID)));
  EXPECT_EQ(extent->GetRunStart(20), 13);
  EXPECT_FALSE(At<ITextModel>(UID(100))->QueryStrand(kParaAttrStrand, kSpellingStrandIID))
      << "a strand answers only its own interfaces";
}

TEST_F(StyleAttributesTest, ListsCompareClearAndReport) {
  // The intersection of two lists differs only where both hold a class; clearing non-style
  // overrides drops the applied conditions; a report describes its attribute.
  InterfacePtr<ITextScanner> scanner = At<ITextScanner>(UID(100));
  AttributeBossList at, other;
  const ClassID classes[] = {kTextAttrPointSize, kTextAttrConditions, kTextAttrOverprintFill};
  const int32 draft = 114;
  scanner->CollectAttributes(&at, classes, 3, draft, draft + 5, 0, 0);
  ASSERT_EQ(at.CountBosses(), 3);
  EXPECT_EQ(RealIn(at, kTextAttrPointSize), 10);
  scanner->CollectAttributes(&other, classes, 1, 40, 45, 0, 0);
  EXPECT_FALSE(at.IntersectionContainsDifferences(other)) << "the defaults' size, 10, in both";
  scanner->CollectAttributes(&other, classes, 1, 0, 5, 0, 0);
  EXPECT_TRUE(at.IntersectionContainsDifferences(other)) << "the heading's 16 against 10";
  InterfacePtr<IQRUnknown> conditions(scanner->QueryAttributeOverRange(kTextAttrConditions, draft, 5, kAppliedConditionsIID));
  InterfacePtr<IAppliedConditions> applied(conditions, kAppliedConditionsIID);
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->GetConditionCount(), 1);
  InterfacePtr<IQRUnknown> plain(scanner->QueryAttributeOverRange(kTextAttrConditions, 0, 5, kAppliedConditionsIID));
  InterfacePtr<IAppliedConditions> none(plain, kAppliedConditionsIID);
  EXPECT_EQ(none->GetConditionCount(), 0);
  at.ClearNonStyleOverrides();
  EXPECT_FALSE(at.ContainsClass(kTextAttrConditions));
  InterfacePtr<ITextAttributeReport> report(static_cast<ITextAttributeReport*>(at.QueryByClassID(kTextAttrPointSize, kTextAttributeReportIID)));
  ASSERT_TRUE(report);
  QRString text;
  report->GetDescription(&text);
  EXPECT_EQ(text.GetUTF8String(), "Point Size: 10 pt");
  EXPECT_TRUE(report->IsStyleAttribute());
  InterfacePtr<IBoolAttribute> overprint(static_cast<IBoolAttribute*>(at.QueryByClassID(kTextAttrOverprintFill, kBoolAttributeIID)));
  ASSERT_TRUE(overprint);
  EXPECT_FALSE(overprint->GetBoolValue());
  InterfacePtr<IConditionPrefs> prefs(static_cast<IConditionPrefs*>(At<ITextModel>(UID(100))->QueryPreferences(kConditionPrefsIID)));
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->GetIndicatorMode(), IConditionPrefs::kShowAndPrintIndicators);
  EXPECT_EQ(prefs->GetConditionCount(), 2);
}

TEST_F(StyleAttributesTest, AValueOverARangeIsTheScannersAttributeOverIt) {
  // The story table's value over a range is the one the scanner's attribute over that range holds,
  // and there is none exactly where the scanner gives none: values that differ, an empty range, one
  // starting outside the text. Lists (gathered over a range) are left to the scanner.
  InterfacePtr<ITextModel> model = At<ITextModel>(UID(100));
  InterfacePtr<ITextScanner> scanner(static_cast<ITextScanner*>(fDB->Instantiate(UID(100), kTextScannerIID)));
  ASSERT_TRUE(model && scanner);
  auto table = hosttext::AttributesOf(fDB, UID(100));
  ASSERT_TRUE(table);
  const int32 total = model->TotalLength();
  const std::pair<int32, int32> ranges[] = {{0, 5},  {0, 40}, {40, 5},        {2, total},
                                            {-1, 3}, {0, 0},  {total - 1, 5}, {total, 2}};
  int32 answered = 0, differing = 0;
  for (ClassID cls :
       {kTextAttrPointSize, kTextAttrFillColor, kTextAttrFillTint, kTextAttrStrokeWeight, kTextAttrFont}) {
    for (auto [start, length] : ranges) {
      SCOPED_TRACE(testing::Message() << "class " << cls.Get() << " over " << start << ", " << length);
      InterfacePtr<IQRUnknown> boss(
          scanner->QueryAttributeOverRange(cls, start, length, kTextAttributeValueIID));
      const hosttext::AttrValue* value = hosttext::ValueOverRange(*table, cls, start, length);
      ASSERT_EQ(value != nullptr, boss != nullptr);
      if (!boss) continue;
      hosttext::AttrValue held;
      ASSERT_TRUE(hosttext::ReadAttributeBoss(boss.get(), nullptr, &held));
      EXPECT_EQ(*value, held);
      ++answered;
    }
    differing += hosttext::ValueOverRange(*table, cls, 0, 40) == nullptr;
  }
  EXPECT_GT(answered, 0);
  EXPECT_GT(differing, 0) << "the heading's size differs from the text after it";
  EXPECT_EQ(hosttext::ValueOverRange(*table, kTextAttrConditions, 0, 5), nullptr);
}

}  // namespace
}  // namespace texttest
