// The missing glyph rule: drawn text with characters its font has no glyph for (drawn as the
// font's notdef glyph), one record per such glyph.
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/InterfacePtr.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkTextInfo.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/DrawnMarkHelpers.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

class MissingGlyphRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return ArtworkMarkObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    InterfacePtr<IPreflightArtworkMarkInfo> mark = QueryVisitedMark(visit);
    if (!mark) return;
    InterfacePtr<IPreflightArtworkTextInfo> text(mark->QueryTextDetail());
    if (!text || !text->IsFontAvailable()) return;
    const uint32 count = text->GetNumGlyphs();
    uint32 missing = 0;
    for (uint32 i = 0; i < count; ++i) {
      bool present = false;
      text->GetGlyph(i, nullptr, &present);
      if (!present) ++missing;
    }
    if (missing == 0) return;
    // Plain text in a missing font is the missing-fonts rule's; an adornment's text (a bullet, a
    // kenten mark) has a font of its own and is judged by its glyphs. The composed run is looked up
    // only for text that lacks glyphs.
    const IPreflightArtworkTextInfo::ComposedRun& run = text->GetComposedRun();
    if (run.adornment == kInvalidClass && text->IsComposedRunFontMissing()) return;
    for (uint32 i = 0; i < missing; ++i) {
      InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
      if (record) record->SetSubpart(kSubpartNone);
    }
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils) return;
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("kMissingGlyphRule_Criteria"),
                      Key("kMissingGlyphRule_Problem"), QRString(),
                      [&](IPreflightResultNodeData* node, const IPreflightResultRecord* record) {
                        node->AddLabeledInfo(
                            int32(PreflightInfoLabel::kFix),
                            Key(utils->IsPlacedContent(record) ? "kMissingGlyphRule_Fix_Placed"
                                                               : "kMissingGlyphRule_Fix_Native"));
                      });
  }

  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<MissingGlyphRule> gMissingGlyphRuleRecord{kMissingGlyphRuleImpl};
const preflight::rules::BuiltInRuleRegistration gMissingGlyphRule{"TRVO_MissingGlyph"};

}  // namespace
