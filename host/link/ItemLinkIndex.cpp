// The link of a page item: the first top-level link naming it, in the database's order of links,
// from an index per database. The index is read again only after a change of a link (made, changed,
// deleted, brought back by undo, redo or rollback): an edit of any other object keeps it, so an edit
// costs the same on a document of any number of placed items.
#include <mutex>
#include <unordered_map>

#include "database/DataBase.h"
#include "host/IDataBase.h"
#include "link/Link.h"
#include "link/LinkIDs.h"
#include "link/LinkModel.h"

namespace hostlink {
namespace {

class LinkIndex {
 public:
  UID LinkOf(IDataBase* db, UID item) {
    auto* host = dynamic_cast<hostdb::DataBase*>(db);
    if (!host) return Walk(db, item);
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fEntries.find(db);
    if (it == fEntries.end() || it->second.stamp != host->GetClassChangeStamp(kLinkBoss)) {
      // Stamps are never shared by two databases, so an entry a closed one left is never taken; the
      // entries are dropped together when there are many.
      if (it == fEntries.end() && fEntries.size() >= kMaxDataBases) fEntries.clear();
      Entry& e = fEntries[db];
      Build(db, &e);
      // What reading the links did to the database (objects read from their stored bytes) is no
      // change of theirs: the entry holds for the stamp after it.
      e.stamp = host->GetClassChangeStamp(kLinkBoss);
      it = fEntries.find(db);
    }
    const auto found = it->second.linkOf.find(item);
    return found == it->second.linkOf.end() ? kInvalidUID : found->second;
  }

 private:
  static constexpr size_t kMaxDataBases = 16;
  struct Entry {
    uint64 stamp = 0;
    std::unordered_map<UID, UID> linkOf;
  };
  static void Build(IDataBase* db, Entry* e) {
    e->linkOf.clear();
    for (UID uid : db->GetUIDsOfClass(kLinkBoss)) {
      InterfacePtr<ILink> link = QueryLink(db, uid);
      // The first link of an item stays: GetUIDsOfClass answers in the order links were made.
      if (link && !link->GetParentLink().IsValid() && link->GetObject().IsValid())
        e->linkOf.emplace(link->GetObject(), uid);
    }
  }
  // A database of no change stamps (a stand-in of tests) is walked for each question.
  static UID Walk(IDataBase* db, UID item) {
    for (UID uid : db->GetUIDsOfClass(kLinkBoss)) {
      InterfacePtr<ILink> link = QueryLink(db, uid);
      if (link && !link->GetParentLink().IsValid() && link->GetObject() == item) return uid;
    }
    return kInvalidUID;
  }

  std::mutex fMutex;
  std::unordered_map<const IDataBase*, Entry> fEntries;
};

}  // namespace

UID FindItemLink(IDataBase* db, UID item) {
  if (!db || !item.IsValid()) return kInvalidUID;
  static LinkIndex index;
  return index.LinkOf(db, item);
}

}  // namespace hostlink
