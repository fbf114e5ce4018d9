// The implementations of the packaged-file lists of a document and of a book.
#include "package/IPackageBookData.h"
#include "package/IPackageData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class PackageData : public PackageUnknown<IPackageData> {
 public:
  using PackageUnknown::PackageUnknown;
};

class PackageBookData : public PackageUnknown<IPackageBookData> {
 public:
  using PackageUnknown::PackageUnknown;
};

const preflight::FactoryRecord<PackageData> gPackageDataRecord{kPackageDataImpl};
const preflight::FactoryRecord<PackageBookData> gPackageBookDataRecord{kPackageBookDataImpl};

}  // namespace
