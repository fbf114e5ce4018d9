// The link of a page item, from an index per database. An answer is used only when the link still
// names the item, and the index is built again whenever it misses, so links made, deleted or
// pointed at other items are always seen.
#include <map>
#include <mutex>

#include "host/IDataBase.h"
#include "link/Link.h"
#include "link/LinkModel.h"

namespace hostlink {
namespace {

struct Index {
  std::map<UID, UID> linkOfItem;
};

std::mutex gIndexMutex;
std::map<const IDataBase*, Index> gIndexes;

bool NamesItem(IDataBase* db, UID link, UID item) {
  InterfacePtr<ILink> l = QueryLink(db, link);
  return l && !l->GetParentLink().IsValid() && l->GetObject() == item;
}

Index Build(IDataBase* db) {
  Index index;
  for (UID uid : db->GetUIDsOfClass(kLinkBoss)) {
    InterfacePtr<ILink> link = QueryLink(db, uid);
    if (!link || link->GetParentLink().IsValid() || !link->GetObject().IsValid()) continue;
    index.linkOfItem.emplace(link->GetObject(), uid);  // the first link made, as ILinkUtils answers
  }
  return index;
}

}  // namespace

UID FindItemLink(IDataBase* db, UID item) {
  if (!db || !item.IsValid()) return kInvalidUID;
  std::lock_guard<std::mutex> lock(gIndexMutex);
  auto found = gIndexes.find(db);
  if (found != gIndexes.end()) {
    auto it = found->second.linkOfItem.find(item);
    if (it != found->second.linkOfItem.end() && NamesItem(db, it->second, item)) return it->second;
  }
  Index& index = gIndexes[db] = Build(db);
  auto it = index.linkOfItem.find(item);
  return it == index.linkOfItem.end() ? kInvalidUID : it->second;
}

}  // namespace hostlink
