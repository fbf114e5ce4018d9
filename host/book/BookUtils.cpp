// The book utility: a book's entries in book order, with the state each had when listed.
#include <memory>

#include "book/Book.h"
#include "book/BookIDsInternal.h"
#include "host/BookIDs.h"
#include "host/HostIDs.h"
#include "host/IBookUtils.h"
#include "host/IDataBase.h"
#include "kernel/Kernel.h"

namespace hostbook {

namespace {

// Lists a book's entries in book order together with the status each has at that moment, and
// registers the lister as an add-in on kUtilsBoss. A listing walks the book's content manager by
// index and asks each entry, instantiated from the book's database, for its status. The UID list
// and the status vector grow in step, so one position means the same entry in both. Both results
// are heap objects that pass to the caller.
constexpr ImplementationID kBookUtilsImpl{65616};

class BookUtils final : public CQRUnknown<IBookUtils> {
 public:
  explicit BookUtils(IQRBoss* boss) : CQRUnknown(boss) {}

  int32 GetBookDocumentList(IQRUnknown* book, UIDList** out, EntryStates** states,
                            bool16* allAvailable) const override {
    InterfacePtr<IBookContentMgr> content(book, kBookContentMgrIID);
    IDataBase* db = ::GetDataBase(book);
    // Returning here leaves the caller's outputs untouched, so a result of 0 can also mean that no
    // list was made.
    if (!content || !db || !out) return 0;
    auto listed = std::make_unique<UIDList>(db);
    auto entryStates = std::make_unique<EntryStates>();
    bool available = true;
    for (int32 i = 0; i < content->GetEntryCount(); ++i) {
      const UID uid = content->GetEntryUID(i);
      InterfacePtr<IBookContentEntry> entry(
          static_cast<IBookContentEntry*>(db->Instantiate(uid, IBookContentEntry::kDefaultIID)));
      // An entry that cannot be instantiated still takes a slot, as missing, which keeps both
      // lists the same length.
      const int32 status = entry ? int32(entry->GetStatus()) : int32(IBookContentEntry::kEntryMissing);
      if (status == IBookContentEntry::kEntryMissing) available = false;
      listed->Append(uid);
      entryStates->push_back(status);
    }
    // A list from an earlier call is replaced, so `*out` must be null or a heap list this call may
    // delete.
    delete *out;
    *out = listed.release();
    if (states) {
      delete *states;
      *states = entryStates.release();
    }
    if (allAvailable) *allAvailable = available ? kTrue : kFalse;
    return (*out)->Length();
  }

  void ReleaseBookDocumentList(EntryStates* states, bool16) const override { delete states; }
};

}  // namespace

void AddBookUtilsDefinitions(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<BookUtils>(kBookUtilsImpl, "kBookUtilsImpl"));
  set.addIns.push_back({kUtilsBoss, {{IBookUtils::kDefaultIID, kBookUtilsImpl}}});
}

}  // namespace hostbook
