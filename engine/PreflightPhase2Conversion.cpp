// Stored-profile conversion: when the host opens a document or a workspace whose preflight data an
// older version of the plug-in wrote, the profiles named like the default profile, the rules that no
// longer exist and the page-range text in its older page naming are brought up to date.
#include <string_view>
#include <vector>

#include "engine/IPreflightOptions.h"
#include "host/CResponder.h"
#include "host/DocumentIDs.h"
#include "host/IConversionSignalData.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IPageNamePrefs.h"
#include "host/ISignalMgr.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/PreflightRuleIDs.h"

namespace {

// The versions from which each step is no longer needed.
struct DataVersion {
  int32 major;
  int32 minor;
};
constexpr DataVersion kNamesConverted{8, 13};
constexpr DataVersion kRulesRetired{8, 14};
constexpr DataVersion kPageRangesConverted{8, 15};

// The rule IDs the retired rules had, in the order they are removed.
constexpr std::string_view kObsoleteRuleIDs[] = {"TRVO_CompositionViolations",
                                                 "TRVO_DPOE",
                                                 "TRVO_ImageCompression",
                                                 "TRVO_PlacedContentSpot",
                                                 "TRVO_PlacedEPS",
                                                 "TRVO_PlacedPDF",
                                                 "TRVO_RichBlack",
                                                 "TestingHelper",
                                                 "TRVO_TextAndTransparency",
                                                 "TRVO_UnusedColors"};
// The rules a converted workspace's default profile has on.
constexpr std::string_view kDefaultRulesOn[] = {"TRVO_MissingModifiedGraphics", "TRVO_InaccessibleUrlLinks",
                                                "TRVO_OversetText", "TRVO_MissingFonts"};
constexpr std::string_view kBasicCopyKey = "kBasicCopy";
constexpr std::string_view kAllPagesKey = "kAllPagesString";

bool IsBefore(int32 major, int32 minor, DataVersion v) {
  return major < v.major || (major == v.major && minor < v.minor);
}

QRString TranslatedOnce(std::string_view key) {
  QRString text(key, QRString::TranslateDuringCall::kYes);
  text.SetTranslatable(false);
  return text;
}

InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

InterfacePtr<IDocument> DocumentOf(IDataBase* db) {
  if (!db || db->GetRootClass() != kDocBoss) return nullptr;
  return InterfacePtr<IDocument>(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
}

// Step 1: a document's first profile named like the default profile becomes a copy of it by name;
// a workspace's first profile becomes the default profile as this version makes it.
void ConvertDefaultProfiles(IDataBase* db) {
  InterfacePtr<IPreflightUtils> hub = Hub();
  InterfacePtr<IPreflightProfileManager> profiles(hub ? hub->QueryProfileManager(db) : nullptr);
  if (!profiles || profiles->GetProfileCount() == 0) return;
  InterfacePtr<IPreflightProfile> first(profiles->QueryNthProfile(0));
  if (!first) return;
  if (DocumentOf(db)) {
    if (!(first->GetName() == preflight::DefaultProfileNameKey())) return;
    InterfacePtr<Facade::IPreflightFacade> facade(UtilsBoss::QueryUtils<Facade::IPreflightFacade>());
    if (facade) (void)facade->SetProfileName(::GetUIDRef(first), TranslatedOnce(kBasicCopyKey));
    return;
  }
  InterfacePtr<IPreflightProfileUtils> utils(UtilsBoss::QueryUtils<IPreflightProfileUtils>());
  InterfacePtr<IPreflightProfile> seed(utils ? utils->CreateProfileWithAllRules(nullptr) : nullptr);
  if (!seed) return;
  seed->SetName(preflight::DefaultProfileNameKey());
  seed->SetDescription(preflight::DefaultProfileDescriptionKey());
  InterfacePtr<IPreflightProfileRules> rules(seed.get(), kPreflightProfileRulesIID);
  // A rule this version does not have is simply not there to switch on.
  for (std::string_view id : kDefaultRulesOn)
    if (InterfacePtr<IPreflightRuleInfo> rule{rules ? rules->QueryRuleByID(WideString(id)) : nullptr})
      rule->SetRuleState(kRuleStateOn);
  (void)hub->UpdateProfileFrom(::GetUIDRef(first), seed);
}

// Step 2: the retired rules leave every profile; each removed rule's class is reported.
void RemoveLegacyRules(IConversionSignalData* data, IDataBase* db) {
  InterfacePtr<IPreflightUtils> hub = Hub();
  InterfacePtr<IPreflightProfileManager> profiles(hub ? hub->QueryProfileManager(db) : nullptr);
  if (!profiles) return;
  std::vector<ClassID> removed;
  for (int32 p = 0; p < profiles->GetProfileCount(); ++p) {
    InterfacePtr<IPreflightProfile> profile(profiles->QueryNthProfile(p));
    InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
    if (!rules) continue;
    for (std::string_view id : kObsoleteRuleIDs) {
      const int32 index = rules->FindRuleIndexByID(WideString(id));
      if (index < 0) continue;
      InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(index));
      removed.push_back(rule ? ::GetClass(rule.get()) : kInvalidClass);
      rule.reset();
      rules->RemoveRule(index, true);
    }
  }
  for (ClassID cls : removed) data->ReportRemovedClass(cls);
}

// Step 3: a document's page-range text is written again in the current page naming.
void ConvertPageRangeText(IDataBase* db) {
  InterfacePtr<IDocument> document = DocumentOf(db);
  InterfacePtr<IDocItemList> pages(document.get(), kDocItemListIID);
  InterfacePtr<IPreflightUtils> hub = Hub();
  InterfacePtr<IPreflightOptions> options(hub && pages ? hub->QueryPreflightOptions(db) : nullptr);
  if (!options) return;
  InterfacePtr<IQRUnknown> workspace(
      GetExecutionContextSession() ? GetExecutionContextSession()->QueryWorkspace() : nullptr);
  InterfacePtr<IPageNamePrefs> naming(workspace.get(), kPageNamePrefsIID);
  const int32 style =
      naming && naming->IsAbsoluteNumbering() ? IDocItemList::kAbsoluteNaming : IDocItemList::kSectionNaming;
  // In this host's naming: runs joined ("2-3"), in the style chosen, with the section prefixes.
  auto nameOf = [&](const UIDList& list) {
    QRString name;
    pages->GetPageListName(list, &name, kFalse, kTrue, style,
                           style == IDocItemList::kAbsoluteNaming ? kTrue : kFalse, kTrue);
    return name;
  };
  UIDList all(db);
  for (int32 i = 0; i < pages->GetPageCount(); ++i)
    if (const UID page = pages->GetNthPageUID(i); page.IsValid()) all.Append(page);
  const QRString text = options->GetTransientText();
  QRString converted;
  if (text.IsEmpty()) {
    converted = nameOf(all);
  } else {
    UIDList named(db);
    if (pages->ParsePageRange(text, &named, 0) && !named.IsEmpty()) {
      converted = nameOf(named);
    } else {
      const QRString everything = nameOf(all);
      UIDList check(db);
      converted = pages->ParsePageRange(everything, &check, 0) ? everything : TranslatedOnce(kAllPagesKey);
    }
  }
  options->SetTransientText(converted);
}

class PreflightPhase2Conversion final : public CResponder {
 public:
  using CResponder::CResponder;

  void Respond(ISignalMgr* signalMgr) override {
    InterfacePtr<IConversionSignalData> data(signalMgr, kConversionSignalDataIID);
    if (!data) return;
    IDataBase* db = data->GetDataBase();
    if (!db) return;
    int32 major = 0, minor = 0;
    // Data without a version is the oldest there is.
    if (!data->GetStoredVersion(kVeluPluginID, &major, &minor)) major = minor = 0;
    if (!IsBefore(major, minor, kPageRangesConverted)) return;
    if (IsBefore(major, minor, kNamesConverted)) ConvertDefaultProfiles(db);
    if (IsBefore(major, minor, kRulesRetired)) RemoveLegacyRules(data, db);
    ConvertPageRangeText(db);
  }
};

const preflight::FactoryRecord<PreflightPhase2Conversion> gPreflightPhase2ConversionRecord{
    kPreflightPhase2ConversionImpl};

}  // namespace
