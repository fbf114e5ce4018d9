// Where spreads are bound: the spread's own answer (ISpreadBinding, 1328) and the page-set-up
// reckoning that the page-size utilities give for any spread (IPageSizeUtils, 1352).
#include <algorithm>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/DocumentIDs.h"
#include "host/HostIDs.h"
#include "host/IDocumentPrefs.h"
#include "host/ISpreadBinding.h"
#include "kernel/Kernel.h"

namespace hostdoc {

// A spread of single pages is not bound (0). On facing pages a spread of several pages opens with a
// left page, so its binding follows its first page (1); a spread of one page is bound on its left
// when it is a right page (0: page 1, 3 ... of the document) and on its right when it is a left
// page. A master's lone page counts as a right page.
uint32 SpreadBindingIndex(const UIDRef& spread) {
  IDataBase* db = spread.GetDataBase();
  auto* data = PeekData<SpreadData>(db, spread.GetUID(), kSpreadDataIID);
  if (!data) return ISpreadBinding::kUnknownBinding;
  InterfacePtr<IDocumentPrefs> prefs(QueryDocumentPrefs(db));
  if (!prefs || !prefs->IsFacingPages()) return 0;
  const std::vector<UID>& pages = data->Read().pages;
  if (pages.size() > 1) return 1;
  if (pages.empty() || db->GetClass(spread.GetUID()) != kSpreadBoss) return 0;
  const std::vector<UID> all = AllPages(db);
  const auto at = std::find(all.begin(), all.end(), pages.front());
  const bool leftPage = at != all.end() && (at - all.begin()) % 2 == 1;
  return leftPage ? ISpreadBinding::kBindingAfterLastPage : 0;
}

namespace {

constexpr ImplementationID kSpreadBindingImpl{3800};
constexpr ImplementationID kMasterSpreadBindingImpl{3801};

class SpreadBindingImpl : public hostkernel::CompactUnknown<ISpreadBinding> {
 public:
  using CompactUnknown::CompactUnknown;
  uint32 GetBindingIndex() const override { return SpreadBindingIndex(::GetUIDRef(this)); }
};

// A master's pages are not numbered in the document, so the master leaves its binding to the
// page-size utilities' reckoning.
class MasterSpreadBindingImpl : public hostkernel::CompactUnknown<ISpreadBinding> {
 public:
  using CompactUnknown::CompactUnknown;
  uint32 GetBindingIndex() const override { return kUnknownBinding; }
};

void DefineSpreadBinding(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<SpreadBindingImpl>(kSpreadBindingImpl, "kSpreadBindingImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<MasterSpreadBindingImpl>(
      kMasterSpreadBindingImpl, "kMasterSpreadBindingImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kSpreadBoss), {{kSpreadBindingIID, kSpreadBindingImpl}}});
  set.addIns.push_back({hostkernel::ClassRef(kMasterSpreadBoss), {{kSpreadBindingIID, kMasterSpreadBindingImpl}}});
}

const hostkernel::HostDefinitions gSpreadBindingDefinitions{"document-spread-binding", &DefineSpreadBinding};

}  // namespace
}  // namespace hostdoc
