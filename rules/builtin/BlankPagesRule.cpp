// The blank pages rule: a page on which no drawn item would put ink on paper.
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightResultRecord.h"
#include "host/ICallback.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDrawMgr.h"
#include "host/IInkList.h"
#include "host/IInkResourceData.h"
#include "host/IItemInks.h"
#include "host/IOffscreenPort.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"
#include "host/Session.h"
#include "objectmodel/artwork/ArtworkDrawing.h"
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

constexpr std::string_view kIgnoreMaster = "ignore_master";
constexpr std::string_view kIgnoreNonPrinting = "ignore_nonprinting";

// Layer scopes of the process options.
constexpr int32 kScopeVisibleLayers = 1;
constexpr int32 kScopeVisiblePrintableLayers = 2;

// Takes an item's ink reports and remembers only whether there was one. Lives on the stack for one
// visit, so the reference operations do nothing.
class FauxInkResource final : public IInkResourceData {
 public:
  explicit FauxInkResource(const UIDRef& documentWorkspace)
      : fDrawingPrefs(documentWorkspace.Instantiate(kDocumentDrawPrefsIID)) {}
  FauxInkResource(const FauxInkResource&) = delete;
  FauxInkResource& operator=(const FauxInkResource&) = delete;
  ~FauxInkResource() = default;

  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}

  void BeginItem(UID) override {}
  void EndItem(UID) override {}
  void AddInk(UID) override { fUsed = true; }
  void AddSwatch(UID) override { fUsed = true; }
  void AddInkByName(const QRString&) override { fUsed = true; }
  void AddProcessInks() override { fUsed = true; }
  void AddSpotInk(UID) override { fUsed = true; }
  bool16 IsUsed() const override { return fUsed ? kTrue : kFalse; }
  IQRUnknown* QueryDrawingPrefs() const override {
    return InterfacePtr<IQRUnknown>::Share(fDrawingPrefs.get()).forget();
  }
  int32 GetFlags() const override { return 0; }
  int32 GetInkCount() const override { return fUsed ? 4 : 0; }
  UID GetNthInk(int32) const override { return kInvalidUID; }
  void Reset() override { fUsed = false; }
  bool16 WantsSeparations() const override { return kFalse; }
  void SetSeparations(bool16) override {}
  bool16 WantsOverprintPreview() const override { return kFalse; }
  void SetOverprintPreview(bool16) override {}

 private:
  bool fUsed = false;
  InterfacePtr<IQRUnknown> fDrawingPrefs;
};

// Counts the drawn items that lie on the page and report ink; stops counting at the first. The
// drawing goes through the iterator's draw helper, whose options the host's drawing reads.
class FindAnyObjectIterator final : public ICallback {
 public:
  FindAnyObjectIterator(IPageItem* page, const QRRect& pageBounds, const UIDRef& documentWorkspace)
      : fPage(page), fPageBounds(pageBounds), fInks(documentWorkspace) {}

  void SetDrawHelper(InterfacePtr<IOffscreenPort> helper) { fHelper = std::move(helper); }
  IQRUnknown* QueryDrawPort() const override {
    return fHelper ? InterfacePtr<IOffscreenPort>::Share(fHelper.get()).forget() : nullptr;
  }

  void Callback(IQRUnknown* drawn, const QRMatrix& innerToDrawing) override {
    if (fCount >= 1 || !drawn) return;
    InterfacePtr<IPageItem> item(drawn, kPageItemIID);
    if (!item || ::GetUIDRef(item.get()) == ::GetUIDRef(fPage)) return;
    InterfacePtr<IItemInks> inks(drawn, kItemInksIID);
    if (!inks) return;
    if (!item->GetBounds(innerToDrawing, IPageItem::kVisibleBounds).Intersects(fPageBounds)) return;
    inks->ReportInks(&fInks);
    // The used flag is not cleared between items: once one item reported ink the page is not blank.
    if (fInks.IsUsed()) ++fCount;
  }

  int32 GetCount() const { return fCount; }

 private:
  IPageItem* fPage;
  QRRect fPageBounds;
  int32 fCount = 0;
  FauxInkResource fInks;
  InterfacePtr<IOffscreenPort> fHelper;
};

// 0x10 or 0x30; scope 1 adds 0x4, scope 2 0x104.
int32 DrawFlagsFor(bool ignoreMaster, int32 scope) {
  int32 flags = DrawFlags::kDrawMasterItems;
  if (ignoreMaster) flags |= DrawFlags::kSkipMasterItems;
  if (scope == kScopeVisibleLayers) flags |= DrawFlags::kSkipHiddenLayers;
  if (scope == kScopeVisiblePrintableLayers)
    flags |= DrawFlags::kSkipHiddenLayers | DrawFlags::kSkipNonPrintingLayers;
  return flags;
}

// The number of inked items found on the page: 0 for a blank page.
int32 FindAnyObjectOnPage(IPageItem* page, bool ignoreMaster, bool ignoreNonPrinting, int32 scope) {
  const UIDRef pageRef = ::GetUIDRef(page);
  InterfacePtr<IRelatedObjects> related(page, kRelatedObjectsIID);
  if (!related) return 1;
  InterfacePtr<IPageItem> owner(static_cast<IPageItem*>(related->QueryDrawingOwner(kPageItemIID)));
  // A page whose items cannot be drawn is not reported: nothing shows that it is blank.
  if (!owner) return 1;
  IDataBase* db = pageRef.GetDataBase();
  InterfacePtr<IDocument> document(
      db ? static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)) : nullptr);
  const UIDRef workspace = document ? document->GetDocWorkSpace() : UIDRef();
  // The host answers a page's bounds in its spread's coordinates, where the owner's drawing reports
  // the items, so every page of a spread is compared with its own part of the spread.
  FindAnyObjectIterator iterator(page, page->GetBounds(QRMatrix(), IPageItem::kVisibleBounds), workspace);
  // The non-printing handler's watch leaves non-printing items out while the option is set.
  InterfacePtr<IOffscreenPort> helper(
      static_cast<IOffscreenPort*>(CreateObject(kPreflightDrawHelperBoss, kOffscreenPortIID)));
  InterfacePtr<IDrawMgr> drawOptions(helper.get(), kDrawManagerIID);
  if (drawOptions) drawOptions->SetDrawOption(kArtworkNonPrintDrawOption, ignoreNonPrinting ? 1 : 0);
  iterator.SetDrawHelper(std::move(helper));
  owner->Draw(QRMatrix(), &iterator, DrawFlagsFor(ignoreMaster, scope));
  return iterator.GetCount();
}

class BlankPagesRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return PageObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    InterfacePtr<IPageItem> page(
        static_cast<IPageItem*>(ObjectUIDRef(object.get()).Instantiate(kPageItemIID)));
    if (!page) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    const bool ignoreMaster = GetBoolRuleData(data.get(), kIgnoreMaster, false);
    const bool ignoreNonPrinting = GetBoolRuleData(data.get(), kIgnoreNonPrinting, false);
    InterfacePtr<IPreflightOptions> options(visit->QueryProcessOptions());
    const int32 scope = options ? options->GetScope() : 0;
    if (FindAnyObjectOnPage(page.get(), ignoreMaster, ignoreNonPrinting, scope) > 0) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (record) record->SetSubpart(kSubpartNone);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("Blank Pages"), QRString(),
                      Key("kBlankPageRuleFix"));
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    SetDefaultBoolRuleData(data.get(), kIgnoreMaster, true);
    SetDefaultBoolRuleData(data.get(), kIgnoreNonPrinting, true);
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    return DefaultValidateRuleData(this, key, value);
  }
};

const preflight::FactoryRecord<BlankPagesRule> gBlankPagesRuleRecord{kBlankPagesRuleImpl};
const preflight::rules::BuiltInRuleRegistration gBlankPagesRule{"TRVO_BlankPages"};

}  // namespace
