// Template definitions of DocumentModel.h.
#pragma once

#include "host/IDocument.h"

namespace hostdoc {

template <class I>
I* QueryDocWorkspaceInterface(IDataBase* db) {
  if (!db) return nullptr;
  InterfacePtr<IDocument> doc(
      static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), IDocument::kDefaultIID)));
  if (!doc) return nullptr;
  return static_cast<I*>(doc->GetDocWorkSpace().Instantiate(I::kDefaultIID));
}

}  // namespace hostdoc
