// A book's preflight data: the record of each book document by its content UID, and the book's
// aggregated results, one node per document with that document's results below it.
#include <map>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/PreflightBookIDs.h"
#include "host/IBookContent.h"
#include "host/IBookContentEntry.h"
#include "host/IDataBase.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// The texts of a document's node.
constexpr std::string_view kDocNodeKey = "kPreflightBookDocNode ^1";
constexpr std::string_view kDocProfileLabelKey = "kPreflightBookDocProfile";
constexpr std::string_view kEmbeddedSuffixKey = "kPreflightBookDocProfileEmbeddedSuffix";
constexpr std::string_view kWorkingSuffixKey = "kPreflightBookDocProfileWorkingSuffix";

// Yields a string that is already translated, so callers can splice names into it without the
// result being looked up as a key again.
QRString Translated(std::string_view key) { return QRString(key, QRString::TranslateDuringCall::kYes); }

class PreflightBookData final : public CQRUnknown<IPreflightBookData> {
 public:
  using CQRUnknown::CQRUnknown;

  ~PreflightBookData() {
    // A record somebody still holds must not point at data that are gone.
    for (auto& [uid, record] : fRecords) record->SetContentBoss(nullptr);
  }

  void SetDataBase(IQRUnknown* object) override { fDataBase = ::GetDataBase(object); }

  // Null means that no database is set, the condition in which the data are detached from a book.
  // The pointer handed back is borrowed: the reference taken here is dropped on return, so a
  // caller must not release it.
  IBookContent* GetBook() const override {
    if (!fDataBase) return nullptr;
    InterfacePtr<IBookContent> book(
        static_cast<IBookContent*>(fDataBase->Instantiate(fDataBase->GetRootUID(), kBookContentIID)));
    // The book's database holds its root for as long as it is open.
    return book.get();
  }

  // The options are another interface of the same boss as the data, so they live as long as the
  // data do. The caller receives a reference of its own to release.
  IPreflightBookOptions* QueryBookOptions() const override {
    return static_cast<IPreflightBookOptions*>(QueryInterface(kPreflightBookOptionsIID));
  }

  void Clear() override {
    // The records move to a local map first, so a lookup made while they are being detached
    // already finds this object empty. The map's references to them are dropped only when the
    // function returns, after the announcement.
    std::map<UID, InterfacePtr<IPreflightBookContentData>> gone;
    gone.swap(fRecords);
    for (auto& [uid, record] : gone) record->SetContentBoss(nullptr);
    Announce();
  }

  // A null record means removal. The change is announced even when there was nothing to remove, so
  // listeners must tolerate a message without a difference.
  void SetProcessData(UID content, IPreflightBookContentData* record) override {
    if (!record) {
      if (auto found = fRecords.find(content); found != fRecords.end()) {
        found->second->SetContentBoss(nullptr);
        fRecords.erase(found);
      }
    } else {
      record->SetContentBoss(this);
      InterfacePtr<IPreflightBookContentData>& slot = fRecords[content];
      // Storing the record that the slot already holds must not detach it, as that would undo the
      // link set two lines above. Only a different, replaced record loses its owner.
      if (slot && slot.get() != record) slot->SetContentBoss(nullptr);
      slot = InterfacePtr<IPreflightBookContentData>::Share(record);
    }
    Announce();
  }

  // Despite its name this hands out a new reference, which the caller must release; the callers
  // here do so by wrapping the result in an InterfacePtr.
  IPreflightBookContentData* GetProcessData(UID content) const override {
    const auto found = fRecords.find(content);
    return found == fRecords.end()
               ? nullptr
               : InterfacePtr<IPreflightBookContentData>::Share(found->second.get()).forget();
  }

  // Takes the place of any record already stored under the UID, so callers look with
  // GetProcessData first. On return the map holds one reference and the caller another.
  IPreflightBookContentData* CreateProcessData(UID content) override {
    InterfacePtr<IPreflightBookContentData> record(
        CreateObject2<IPreflightBookContentData>(kPreflightBookContentDataBoss));
    if (!record) return nullptr;
    SetProcessData(content, record);
    return record.forget();
  }

  // A linear search in UID order in which the first match wins. Zero is the ID of a record without
  // a process and is not filtered out here, so callers should pass the ID of a real process.
  void FindContentByProcessID(UID* out, uint32 processID) const override {
    if (!out) return;
    *out = kInvalidUID;
    for (const auto& [uid, record] : fRecords) {
      if (record->GetProcessID() == processID) {
        *out = uid;
        return;
      }
    }
  }

  void GetContentUIDs(UIDList* out) const override {
    if (!out) return;
    *out = UIDList(fDataBase);
    // Without a database the list stays empty even if records are held. Code that walks the
    // records through this list therefore has to run before the data are detached from their book.
    if (!fDataBase) return;
    for (const auto& [uid, record] : fRecords)
      if (uid.IsValid()) out->Append(uid);
  }

  // A null list asks for all records, in UID order; a given list is followed in the caller's
  // order. The caller owns the returned tree, and null comes back only when no tree could be
  // created.
  IPreflightAggregatedResults* BuildResultNodes(const UIDList* contents) override {
    UIDList all;
    if (!contents) {
      GetContentUIDs(&all);
      contents = &all;
    }
    InterfacePtr<IPreflightAggregatedResultsUtils> utils(
        UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
    InterfacePtr<IPreflightAggregatedResults> tree(utils ? utils->CreateAggregatedResults() : nullptr);
    if (!tree) return nullptr;
    InterfacePtr<IPreflightBookOptions> options(QueryBookOptions());
    // The profile is worth a line only when each document is checked with its own; with a book
    // profile it would be the same for all of them.
    const bool ownProfiles = options && PreflightBookProfileMode(options->GetModeB()) ==
                                            PreflightBookProfileMode::kDocumentProfile;
    for (int32 position = 0; position < contents->Length(); ++position) {
      const UID content = contents->At(position);
      InterfacePtr<IPreflightBookContentData> record(GetProcessData(content));
      InterfacePtr<IBookContentEntry> entry(
          fDataBase && fDataBase->IsValidUID(content)
              ? static_cast<IBookContentEntry*>(fDataBase->Instantiate(content, kBookContentEntryIID))
              : nullptr);
      // A content left out still uses up its position, so the texts can have gaps.
      if (!record || !entry) continue;
      InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateResultNode());
      InterfacePtr<IPreflightResultNodeData> data(node, kPreflightResultNodeDataIID);
      if (!data) continue;
      data->SetKind(uint32(PreflightResultNodeKind::kNamed));
      QRString name = Translated(kDocNodeKey);
      QRString contentName = entry->GetEntryName();
      // A document's name is data: if it happened to equal a translation key, it must still appear
      // as it is.
      contentName.SetTranslatable(false);
      StringUtils::ReplaceStringParameters(&name, contentName);
      data->SetName(name);
      // The zero-based position in the list. With three contents of which the second has no
      // record, the two nodes carry 0 and 2.
      data->SetLocationText(QRString::AsNumber(int64(position)));
      if (ownProfiles) AddProfileLine(data, record);
      const uint32 added = tree->AddNode(tree->GetRootNode(), node);
      InterfacePtr<IPreflightAggregatedResults> results(record->GetResults());
      // A document without results keeps its bare node. When there are results, what lies below
      // their root is placed under the node just added, whose index of 0 would mean that adding it
      // failed.
      if (added != 0 && results) tree->CopySubtree(added, results, results->GetRootNode(), false);
    }
    return tree.forget();
  }

 private:
  // Writes nothing when the record has no process, or the process no options, since the profile
  // name is read from the options the process ran with and not from the book's.
  static void AddProfileLine(IPreflightResultNodeData* data, IPreflightBookContentData* record) {
    InterfacePtr<IPreflightProcess> process(record->QueryProcess());
    InterfacePtr<IPreflightOptions> options(process ? process->QueryOptions() : nullptr);
    if (!options) return;
    QRString value = options->GetProfileName();
    // A name that is a key (the default profile's) shows as its translation.
    value.Translate();
    value.Append(Translated(options->GetTransientFlag() ? kEmbeddedSuffixKey : kWorkingSuffixKey));
    value.SetTranslatable(false);
    // The label stays a key, while the value has been translated and joined already and is marked
    // so that it is not looked up again.
    data->AddInfo(QRString(kDocProfileLabelKey, QRString::TranslateDuringCall::kNo), value);
  }

  // The message carries no details, so listeners have to read the records again to learn what
  // changed.
  void Announce() {
    InterfacePtr<ISubject> subject(this, kSubjectIID);
    if (subject) subject->Change(kPreflightBookDataChangedMessage, kPreflightBookDataProtocol, nullptr);
  }

  // Not owned. PreflightBookRef sets it when it creates the data and clears it when the data leave
  // the book.
  IDataBase* fDataBase = nullptr;
  // Holds a reference to each record. SetProcessData is the only place that inserts, and it never
  // leaves a null behind, which is why the loops use the records unchecked.
  std::map<UID, InterfacePtr<IPreflightBookContentData>> fRecords;
};

const preflight::FactoryRecord<PreflightBookData> gPreflightBookDataRecord{kPreflightBookDataImpl};

}  // namespace
