// Implementation IDs and private interfaces of the book area (host numbers, a block of their own).
#pragma once

#include "host/IDs.h"

namespace hostbook {
constexpr ImplementationID kBookContentImpl{65600};
constexpr ImplementationID kBookContentMgrImpl{65601};
constexpr ImplementationID kBookPaginationImpl{65602};
constexpr ImplementationID kBookEntryImpl{65603};
constexpr ImplementationID kBookListImpl{65604};
constexpr ImplementationID kTargetFileUtilsImpl{65605};
constexpr ImplementationID kOpenDocumentFileCmdImpl{65606};
constexpr ImplementationID kDocumentFileDataImpl{65607};
}  // namespace hostbook
