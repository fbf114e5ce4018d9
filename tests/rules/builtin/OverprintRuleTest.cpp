// The overprint rule over document fragments: each place where overprint is on, on page items,
// composed runs and their rules and lines, adornments, table frames and cells, with the part it
// names and the kinds found; and the one line per object that names them.
#include <gtest/gtest.h>

#include <algorithm>

#include "ColourRuleTestSupport.h"
#include "engine/IPreflightResultRecord.h"
#include "host/CmdUtils.h"
#include "host/IDataBase.h"
#include "host/ITextComposer.h"
#include "host/TextIDs.h"
#include "rules/PreflightVisitInfo.h"
#include "text/TextCommands.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_Overprint";

// An overprint record as the rule makes it: the parts it names (integer values) and the kinds.
struct Overprint {
  std::vector<uint32> parts;
  std::vector<double> kinds;
  friend bool operator==(const Overprint&, const Overprint&) = default;
};
std::ostream& operator<<(std::ostream& os, const Overprint& o) {
  os << "{parts [";
  for (uint32 p : o.parts) os << p << " ";
  os << "], kinds [";
  for (double k : o.kinds) os << k << " ";
  return os << "]}";
}

struct OverprintCase {
  const char* name;
  std::string fragment;
  std::vector<Overprint> expected;
};

class OverprintRuleTest : public ColourRuleTest {
 protected:
  // Every record of the rule on the fragment's visited objects, in visit order; none of them has a
  // code of its own.
  std::vector<Overprint> Overprints(const std::string& fragment) {
    return Overprints(OpenFragment(fragment));
  }
  std::vector<Overprint> Overprints(IDocument* doc) {
    std::vector<Overprint> out;
    if (!fRule) fRule = MakeRule(kRule);
    InterfacePtr<IPreflightRuleInfo> rule = fRule;
    if (!doc || !rule) return out;
    InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule.get());
    const ZorpVector<ClassID> types = visitor->GetObjectTypesToVisit();
    InterfacePtr<IPreflightOptions> options = Options();
    const ExpandedDocument tree = ExpandDocument(doc, DocumentNumber(doc), nullptr);
    for (size_t i = 0; i < tree.objects.size(); ++i) {
      if (std::find(types.begin(), types.end(), tree.objects[i].GetClassID()) == types.end()) continue;
      PreflightVisitInfo visit(tree.objects[i], ExpandedSource::ObjectNode(i), options.get());
      visitor->Visit(&visit);
      InterfacePtr<IPreflightResultRecordTable> table(visit.QueryRecordTable());
      for (int32 r = 0; table && r < table->GetCount(); ++r) {
        InterfacePtr<IPreflightResultRecord> record(table->QueryRecord(r));
        EXPECT_EQ(record->GetSubpart(), kInvalidClass);
        ZorpVector<uint32> parts;
        ZorpVector<double> kinds;
        record->GetIntValues(parts);
        record->GetRealValues(kinds);
        out.push_back({{parts.begin(), parts.end()}, {kinds.begin(), kinds.end()}});
      }
    }
    return out;
  }

  // One rule object for the whole test, as a session keeps it between checks.
  InterfacePtr<IPreflightRuleInfo> fRule;
};

// A text frame showing one story: `text` with one paragraph run of `paragraph` attributes and one
// character run of `characters` over the whole text.
std::string Text(const std::string& text, const std::string& paragraph, const std::string& characters,
                 const std::string& more = "") {
  const std::string length = std::to_string(text.size());
  return Page(R"({"kind": "textFrame", "bounds": [72, 72, 400, 300], "story": "s", "name": "Frame"})", "",
              R"("stories": [{"id": "s", "text": ")" + text + R"(", "paragraphs": [{"start": 0, "length": )" +
                  length + R"(, "attributes": {)" + paragraph +
                  R"(}}], "characters": [{"start": 0, "length": )" + length + R"(, "attributes": {)" +
                  characters + "}}]" + more + "}]");
}

// A story holding a table of one row and two cells, with the table's and the first cell's
// attributes.
std::string Table(const std::string& table, const std::string& cell) {
  return Page(
      R"({"kind": "textFrame", "bounds": [72, 72, 400, 300], "story": "s", "name": "Frame"})",
      R"({"name": "Cyan", "model": "cmyk", "values": [100, 0, 0, 0]})",
      R"("stories": [{"id": "s", "text": "\ufffc", "tables": [{"at": 0, "rows": [20], "columns": [60, 60],
                  "attributes": {"strokeColor": "Cyan")" +
          std::string(table.empty() ? "" : ", ") + table +
          R"(}, "cells": [{"row": 0, "column": 0, "text": "A", "attributes": {)" + cell +
          R"(}}, {"row": 0, "column": 1, "text": "B"}]}]}])");
}

TEST_F(OverprintRuleTest, EveryPlaceThatOverprints) {
  constexpr uint32 kNone = 80385, kRuleAbove = 80394, kUnderline = 80398, kStrike = 80399, kFill = 80392,
                   kBorder = 80407, kDiagonal = 80404;
  const std::vector<OverprintCase> cases = {
      {"an item's fill and stroke",
       Page(FilledRect("Black", R"("stroke": "Black", "overprintFill": true, "overprintStroke": true)")),
       {{{}, {0.0, 2.0}}}},
      {"an item's gap", Page(FilledRect("Black", R"("overprintGap": true)")), {{{}, {3.0}}}},
      {"an item that knocks out", Page(FilledRect("Black")), {}},
      {"text fill and an underline's gap",
       Text("Over", "", R"("overprintFill": true, "underline": true,
          "underlineGapOverprint": true)"),
       {{{kNone}, {0.0}}, {{kUnderline}, {3.0}}}},
      {"a rule above that is off",
       Text("Over", R"("ruleAboveOverprint": true, "ruleAboveGapOverprint": true)", ""),
       {}},
      {"a rule above that is on",
       Text("Over", R"("ruleAbove": true, "ruleAboveOverprint": true)", ""),
       {{{kRuleAbove}, {2.0}}}},
      {"a strikethrough's overprint without a strikethrough",
       Text("Over", "", R"("strikethroughOverprint": true)"),
       {{{kStrike}, {2.0}}}},
      {"a bullet whose stroke overprints",
       Text("Over", R"("bullet": {"kind": "bullet", "overprintStroke": true})", ""),
       {{{kNone}, {2.0}}}},
      {"a table's four fills",
       Table(R"("rowFillOverprint": true, "secondRowFillOverprint": true,
          "columnFillOverprint": true, "secondColumnFillOverprint": true)",
             ""),
       {{{kFill}, {1.0}}}},
      {"a table's border stroke and gap",
       Table(R"("topBorderStrokeOverprint": true, "rowGapOverprint": true)", ""),
       {{{kBorder}, {2.0, 3.0}}}},
      {"a cell's diagonal", Table("", R"("diagonalStrokeOverprint": true)"), {{{kDiagonal}, {2.0}}}},
      {"a cell's fill and top stroke",
       Table("", R"("overprintFill": true, "topStrokeOverprint": true)"),
       {{{kNone}, {0.0}}, {{kBorder}, {2.0}}}},
  };
  for (const OverprintCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Overprints(c.fragment), c.expected);
  }
}

TEST_F(OverprintRuleTest, OneLineNamesEveryPlaceOfAnObject) {
  // The rectangle's entries joined by "; ", each its part and kind; a table's fills are named by
  // their part alone.
  EXPECT_EQ(Report(kRule, Page(FilledRect("Black", R"("name": "Box", "stroke": "Black", "overprintFill": true,
                                 "overprintStroke": true)"))),
            "Overprint applied\n"
            "  Box | Problem: Overprint on: fill; stroke | Fix: Switch overprint off unless it is meant, for "
            "trapping or to print one ink over another.\n");
  const std::string table =
      Report(kRule, Table(R"("rowFillOverprint": true, "columnFillOverprint": true)", ""));
  EXPECT_NE(table.find("Problem: Overprint on: Fill |"), std::string::npos) << table;
}

TEST_F(OverprintRuleTest, AnEditBetweenTwoChecksGivesTheNewAnswer) {
  // The rule keeps what it found of a story between checks; a change of the story's attributes, of
  // a style, or an undo must show in the next check.
  IDocument* doc = OpenFragment(Text("Over and out", "", ""));
  ASSERT_TRUE(doc);
  IDataBase* db = ::GetDataBase(doc);
  const UIDRef story = FirstStory(doc);
  ASSERT_FALSE(story.IsNull());
  // A parcel an edit left to compose has no runs yet: each check comes after the composition.
  InterfacePtr<ITextComposer> composer(doc, kTextComposerIID);
  ASSERT_TRUE(composer);
  const auto composed = [&] {
    composer->ComposeDocument();
    return Overprints(doc);
  };
  EXPECT_EQ(Overprints(doc), std::vector<Overprint>{});
  EXPECT_EQ(Overprints(doc), std::vector<Overprint>{}) << "the kept answer";
  hosttext::AttrSet on;
  on.Set(kTextAttrOverprintFill, true);
  ASSERT_EQ(hosttext::ApplyCharacterAttributes(story, 5, 3, on), kSuccess);
  const std::vector<Overprint> fill = {{{80385}, {0.0}}};
  EXPECT_EQ(composed(), fill) << "after the edit";
  ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
  EXPECT_EQ(composed(), std::vector<Overprint>{}) << "after the undo";
  ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
  EXPECT_EQ(composed(), fill) << "after the redo";
}

TEST_F(OverprintRuleTest, NoRuleData) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule.get());
  EXPECT_EQ(visitor->GetObjectTypesToVisit(), (ZorpVector<ClassID>{kOTPageItem, kOTWaxRun, kOTWaxRunAdornment,
                                                                   kOTTableFrameCell, kOTTableFrame}));
  EXPECT_EQ(visitor->ValidateRuleData(QRString("anything"), ScriptData::Int32(1)), 0);
}

}  // namespace
}  // namespace builtintest
