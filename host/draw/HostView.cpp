// The view as a log: selection (83250) and show-item (35866) utilities.
#include "draw/HostView.h"

#include <mutex>

#include "document/DocumentData.h"
#include "draw/DrawState.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IPageItem.h"
#include "host/IItemSelectionUtils.h"
#include "host/IShowItemUtils.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace hostdraw {
namespace {

// One mutex guards both lists, so a selection change and its log entry are seen together.
struct View {
  std::mutex mutex;
  std::vector<ViewRequest> log;
  std::vector<UIDRef> selection;
};

// The view is created on first use and never deleted, so it stays usable while other static
// objects are being destroyed.
View& TheView() {
  static auto* v = new View;
  return *v;
}

// Only page items of an open database can be selected or shown.
bool IsPageItem(IDataBase* db, UID uid) {
  if (!db || !uid.IsValid()) return false;
  // Asking for the page item interface is the test itself; the smart pointer drops the reference
  // on return.
  InterfacePtr<IQRUnknown> item(db->Instantiate(uid, kPageItemIID));
  return bool(item);
}

class SelectionUtilsImpl : public CQRUnknown<IItemSelectionUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  bool16 SelectItem(const UIDRef& item) override {
    // The check runs before the lock is taken, so the mutex is not held while the database
    // instantiates the item.
    if (!IsPageItem(item.GetDataBase(), item.GetUID())) return kFalse;
    View& v = TheView();
    std::lock_guard lock(v.mutex);
    // The new item replaces the whole selection, so at most one item is ever selected here.
    v.selection = {item};
    v.log.push_back({ViewRequest::Kind::kSelect, item});
    return kTrue;
  }
  bool16 DeselectAll() override {
    View& v = TheView();
    std::lock_guard lock(v.mutex);
    v.selection.clear();
    // The request is logged even when nothing was selected, because the log records what was
    // asked, not what changed.
    v.log.push_back({ViewRequest::Kind::kDeselectAll, UIDRef()});
    return kTrue;
  }
};

class ShowItemUtilsImpl : public CQRUnknown<IShowItemUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  ErrorCode ShowItem(IDataBase* db, UID item) override {
    if (!IsPageItem(db, item)) return kFailure;
    View& v = TheView();
    std::lock_guard lock(v.mutex);
    // Showing an item leaves the selection alone.
    v.log.push_back({ViewRequest::Kind::kScrollIntoView, UIDRef(db, item)});
    return kSuccess;
  }
};

}  // namespace

std::vector<ViewRequest> ViewLog() {
  View& v = TheView();
  std::lock_guard lock(v.mutex);
  // The copy is made while the lock is held, so callers can read it without locking.
  return v.log;
}

void ClearViewLog() {
  View& v = TheView();
  std::lock_guard lock(v.mutex);
  v.log.clear();
  // The selection is emptied too, without a kDeselectAll entry, so both lists start afresh.
  v.selection.clear();
}

std::vector<UIDRef> CurrentSelection() {
  View& v = TheView();
  std::lock_guard lock(v.mutex);
  return v.selection;
}

void DefineView(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<SelectionUtilsImpl>(kSelectionUtilsImpl, "kSelectionUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<ShowItemUtilsImpl>(kShowItemUtilsImpl, "kShowItemUtilsImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss),
                        {{IItemSelectionUtils::kDefaultIID, kSelectionUtilsImpl}, {IShowItemUtils::kDefaultIID, kShowItemUtilsImpl}}});
}

}  // namespace hostdraw
