// The bleed and trim hazard rule: page items with an edge in the strip between the bleed edge and
// the live area, where a small shift in trimming cuts them or leaves them too close to the edge; in
// a spread of facing pages, also around the binding when a binding zone is switched on.
#include <array>

#include "engine/IPreflightResultRecord.h"
#include "host/DocumentIDs.h"
#include "host/IAnchoredItemPosition.h"
#include "host/IContentExemptMarker.h"
#include "host/IDataBase.h"
#include "host/IDrawingUtils.h"
#include "host/IGeometry.h"
#include "host/IHierarchyUtils.h"
#include "host/IPageItem.h"
#include "host/IPageItemUtils.h"
#include "host/IPageSizeUtils.h"
#include "host/IRelatedObjects.h"
#include "host/ISpread.h"
#include "host/ISpreadBinding.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

constexpr std::string_view kLiveLeft = "live_l";
constexpr std::string_view kLiveRight = "live_r";
constexpr std::string_view kLiveTop = "live_t";
constexpr std::string_view kLiveBottom = "live_b";
constexpr std::string_view kBindingEnabled = "binding_enabled";
constexpr std::string_view kBindingWidth = "binding_width";
constexpr std::string_view kTolerance = "tolerance";

constexpr QRReal kMaxMargin = 432.0;

// Items never judged by where they lie: an item of class 1295, an inline (set in the text, it moves
// with it), and the content items 611 and 551.
constexpr ClassID kUncheckedClasses[] = {ClassID{1295}, kInlineBoss, ClassID{611}, ClassID{551}};
// The walk up to an exempt ancestor ends here: the item hierarchy ends at its spread layer.
constexpr ClassID kWalkEndClass = kSpreadLayerBoss;
static_assert(kWalkEndClass == ClassID{769});

// The edge codes of a record's real values, in the order they are added.
constexpr double kLeftEdge = 0.0, kRightEdge = 1.0, kTopEdge = 2.0, kBottomEdge = 3.0;

template <class I>
InterfacePtr<I> Instantiate(const UIDRef& ref, IID iid) {
  return InterfacePtr<I>(static_cast<I*>(ref.Instantiate(iid)));
}

bool CarriesExemptMarker(const UIDRef& ref) {
  return bool(Instantiate<IContentExemptMarker>(ref, kContentExemptMarkerIID));
}

// True when an ancestor (not the item itself) lays out its content, which is then not judged.
bool IsInsideExemptAncestor(const UIDRef& item) {
  if (CarriesExemptMarker(item)) return false;
  InterfacePtr<IHierarchyUtils> hierarchy(UtilsBoss::QueryUtils<IHierarchyUtils>());
  InterfacePtr<IRelatedObjects> current = Instantiate<IRelatedObjects>(item, kRelatedObjectsIID);
  if (!hierarchy || !current) return false;
  IDataBase* db = item.GetDataBase();
  // Item trees are at most a few dozen levels deep; the bound only guards against a cycle.
  for (int guard = 0; guard < 1024; ++guard) {
    InterfacePtr<IRelatedObjects> parent(hierarchy->QueryParent(current.get()));
    if (!parent) return false;
    const UIDRef parentRef(db, parent->GetUID());
    if (db->GetClass(parentRef.GetUID()) == kWalkEndClass) return false;
    if (CarriesExemptMarker(parentRef)) return true;
    current = std::move(parent);
  }
  return false;
}

// The object's parent in the item hierarchy, or for an object without one (an inline) the object
// its anchored position leads on to.
InterfacePtr<IRelatedObjects> QueryAncestor(const IRelatedObjects* object) {
  if (auto* parent = static_cast<IRelatedObjects*>(object->QueryParent(kRelatedObjectsIID)))
    return InterfacePtr<IRelatedObjects>(parent);
  InterfacePtr<IAnchoredItemPosition> inlinePosition(object, kAnchoredItemPositionIID);
  if (!inlinePosition) return {};
  return InterfacePtr<IRelatedObjects>(
      static_cast<IRelatedObjects*>(inlinePosition->QueryParentObject(kRelatedObjectsIID)));
}

// What the item shows on the pasteboard: its visible bounds, cut down by every ancestor that clips.
QRRect GetVisibleItemBounds(const IPageItem* item) {
  QRRect bounds;
  if (InterfacePtr<IGeometry> geometry(item, kGeometryIID); geometry)
    bounds = geometry->GetStrokeBoundingBox(geometry->GetInnerToPasteboardMatrix());
  else
    bounds = item->GetBounds(QRMatrix(), IPageItem::kVisibleBounds);
  InterfacePtr<IPageItemUtils> items(UtilsBoss::QueryUtils<IPageItemUtils>());
  InterfacePtr<IRelatedObjects> current(item, kRelatedObjectsIID);
  IDataBase* db = ::GetDataBase(item);
  for (int guard = 0; current && items && !bounds.IsEmpty() && guard < 1024; ++guard) {
    current = QueryAncestor(current.get());
    if (!current) break;
    if (!items->ClipsContent(UIDRef(db, current->GetUID()))) continue;
    InterfacePtr<IGeometry> clip(current.get(), kGeometryIID);
    if (!clip) continue;
    bounds = bounds.Intersection(clip->GetPathBoundingBox(clip->GetInnerToPasteboardMatrix()));
  }
  return bounds;
}

struct LiveMargins {
  QRReal left = 0, top = 0, right = 0, bottom = 0;
};
LiveMargins ReadLiveMargins(const IPreflightRuleData* data) {
  LiveMargins m;
  GetRealRuleData(data, m.left, kLiveLeft, 0);
  GetRealRuleData(data, m.top, kLiveTop, 0);
  GetRealRuleData(data, m.right, kLiveRight, 0);
  GetRealRuleData(data, m.bottom, kLiveBottom, 0);
  return m;
}

// The width of the bounds of the spread's first n pages.
QRReal GetPagesWidthBefore(const ISpread* spread, const IDrawingUtils* drawing, uint32 n) {
  UIDList pages(::GetDataBase(spread));
  for (uint32 i = 0; i < n; ++i) pages.Append(spread->GetNthPageUID(int32(i)));
  return drawing->GetPagesBounds(pages).Width();
}

struct Zone {
  QRReal from, to;
};

class BleedTrimHazardRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return PageItemObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef ref = ObjectUIDRef(object.get());
    IDataBase* db = ref.GetDataBase();
    if (!db || IsInsideExemptAncestor(ref)) return;
    InterfacePtr<IPageItem> item = Instantiate<IPageItem>(ref, kPageItemIID);
    InterfacePtr<IRelatedObjects> related(item.get(), kRelatedObjectsIID);
    if (!related) return;
    const ClassID cls = db->GetClass(ref.GetUID());
    for (ClassID unchecked : kUncheckedClasses)
      if (cls == unchecked) return;
    const SpreadFacts* facts = FactsOf(visit->GetVisitPass(), UIDRef(db, related->GetSpreadUID()), ref);
    if (!facts) return;

    const QRRect& pages = facts->pages;
    QRRect bounds = GetVisibleItemBounds(item.get());
    if (bounds.IsEmpty() || pages.IsEmpty()) return;
    bounds.MoveRel(-pages.Left(), -pages.Top());
    const QRReal w = pages.Width(), h = pages.Height();
    const QRReal il = bounds.Left(), it = bounds.Top(), ir = bounds.Right(), ib = bounds.Bottom();

    const QRRect& bleed = facts->bleed;
    const LiveMargins& live = facts->live;
    const QRReal tolerance = facts->tolerance, bindingWidth = facts->bindingWidth;
    const bool bindingZone = facts->bindingZone;
    const uint32 n = facts->pageCount;
    const uint32 binding = facts->binding;
    const bool singleSided = n == 1 || binding == 0;

    // The outer edge of a facing spread is an outside edge: it takes the outside bleed, as it takes
    // the outside margin.
    const QRReal outerLeftBleed = singleSided ? bleed.Left() : bleed.Right();
    if (!(-outerLeftBleed - kRealSlack <= ir && il <= w + bleed.Right() + kRealSlack &&
          -bleed.Top() - kRealSlack <= ib && it <= h + bleed.Bottom() + kRealSlack))
      return;

    std::array<Zone, 4> horizontal{};
    size_t zones = 0;
    if (singleSided) {
      horizontal[zones++] = {-bleed.Left(), live.left};
      horizontal[zones++] = {w - live.right, w + bleed.Right()};
    } else if (binding < n) {
      const QRReal x = facts->bindingX;
      horizontal[zones++] = {-outerLeftBleed, live.right};
      horizontal[zones++] = {w - live.right, w + bleed.Right()};
      if (bindingZone) {
        horizontal[zones++] = {x - live.left, x - bindingWidth};
        horizontal[zones++] = {x + bindingWidth, x + live.left};
      }
    } else {
      horizontal[zones++] = {-outerLeftBleed, live.right};
      horizontal[zones++] = {w - live.left, w + bleed.Right()};
    }
    const std::array<Zone, 2> vertical = {Zone{-bleed.Top(), live.top}, Zone{h - live.bottom, h + bleed.Bottom()}};

    auto inZone = [&](QRReal v, const Zone& z) {
      if (!(z.from < z.to - kRealSlack)) return false;
      return z.from + tolerance - kRealSlack <= v && v <= z.to - tolerance + kRealSlack;
    };
    auto inAny = [&](QRReal v, const Zone* begin, const Zone* end) {
      for (const Zone* z = begin; z != end; ++z)
        if (inZone(v, *z)) return true;
      return false;
    };
    const Zone* hb = horizontal.data();
    const Zone* he = horizontal.data() + zones;
    ZorpVector<double> edges;
    if (inAny(il, hb, he)) edges.push_back(kLeftEdge);
    if (inAny(ir, hb, he)) edges.push_back(kRightEdge);
    if (inAny(it, vertical.data(), vertical.data() + 2)) edges.push_back(kTopEdge);
    if (inAny(ib, vertical.data(), vertical.data() + 2)) edges.push_back(kBottomEdge);
    if (edges.empty()) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    for (double e : edges) record->AddRealValue(e);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("Bleed/Trim Hazard"),
                      Translated("kBleedTrimRuleProblem"), Translated("kBleedTrimRuleFix"));
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    for (std::string_view key : {kLiveLeft, kLiveRight, kLiveTop, kLiveBottom})
      SetDefaultRealRuleData(data.get(), key, 18.0);
    SetDefaultBoolRuleData(data.get(), kBindingEnabled, false);
    SetDefaultRealRuleData(data.get(), kBindingWidth, 1.0);
    SetDefaultRealRuleData(data.get(), kTolerance, 0.01);
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    if (DefaultValidateRuleData(this, key, value) != kSuccess) return kRuleDataValueError;
    if (!(key == Key(kLiveLeft) || key == Key(kLiveRight) || key == Key(kLiveTop) || key == Key(kLiveBottom)))
      return kSuccess;
    if (value.GetType() != ScriptData::kReal) return kRuleDataValueError;
    const QRReal margin = value.GetReal();
    if (!(margin >= 0 - kRealSlack && margin <= kMaxMargin + kRealSlack)) return kRuleDataRangeError;
    return kSuccess;
  }

 private:
  // What the rule reads of an item's spread, its document and its own data: the same for every
  // item of the spread while nothing changes, so read once a spread in a pass of visits.
  struct SpreadFacts {
    uint64 pass = 0;
    UIDRef spread;
    bool usable = false;
    QRRect pages;
    QRRect bleed;
    LiveMargins live;
    QRReal tolerance = 0, bindingWidth = 0;
    bool bindingZone = false;
    uint32 pageCount = 0;
    uint32 binding = 0;
    // The width of the pages before the binding, when the binding is between two pages.
    QRReal bindingX = 0;
  };

  // The facts of `spreadRef` for an item of it (`item`); nil when the spread, the document's
  // preferences or the drawing utilities are not there.
  const SpreadFacts* FactsOf(uint64 pass, const UIDRef& spreadRef, const UIDRef& item) {
    if (fFacts.pass != pass || fFacts.spread != spreadRef) fFacts = ReadFacts(spreadRef, item, pass);
    return fFacts.usable ? &fFacts : nullptr;
  }

  SpreadFacts ReadFacts(const UIDRef& spreadRef, const UIDRef& item, uint64 pass) {
    SpreadFacts f;
    f.pass = pass;
    f.spread = spreadRef;
    InterfacePtr<ISpread> spread = Instantiate<ISpread>(spreadRef, kSpreadIID);
    InterfacePtr<IDocumentPrefs> prefs = QueryDocumentPrefs(item);
    InterfacePtr<IDrawingUtils> drawing(UtilsBoss::QueryUtils<IDrawingUtils>());
    if (!spread || !prefs || !drawing) return f;
    f.usable = true;
    f.pages = drawing->GetPagesBounds(spread->GetPages());
    f.bleed = SideRect(prefs->GetBleed());
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    f.live = ReadLiveMargins(data.get());
    GetRealRuleData(data.get(), f.tolerance, kTolerance, 0);
    GetRealRuleData(data.get(), f.bindingWidth, kBindingWidth, 0);
    f.bindingZone = GetBoolRuleData(data.get(), kBindingEnabled, false);

    const uint32 n = uint32(std::max(spread->GetNumPages(), 0));
    uint32 binding = ISpreadBinding::kUnknownBinding;
    if (auto own = Instantiate<ISpreadBinding>(spreadRef, kSpreadBindingIID))
      binding = own->GetBindingIndex();
    if (binding == ISpreadBinding::kUnknownBinding) {
      InterfacePtr<IPageSizeUtils> sizes(UtilsBoss::QueryUtils<IPageSizeUtils>());
      binding = sizes ? sizes->GetSpreadBindingIndex(spreadRef) : 0;
    }
    if (binding == ISpreadBinding::kBindingAfterLastPage) binding = n;
    f.pageCount = n;
    f.binding = binding;
    const bool singleSided = n == 1 || binding == 0;
    if (!singleSided && binding < n) f.bindingX = GetPagesWidthBefore(spread.get(), drawing.get(), binding);
    return f;
  }

  SpreadFacts fFacts;
};

const preflight::FactoryRecord<BleedTrimHazardRule> gBleedTrimHazardRuleRecord{kBleedTrimHazardRuleImpl};
const preflight::rules::BuiltInRuleRegistration gBleedTrimHazardRule{"TRVO_BleedTrimHazard"};

}  // namespace
