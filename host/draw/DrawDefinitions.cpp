// The drawing area's classes and implementations, applied at every session start.
#include "kernel/Kernel.h"

namespace hostdraw {

void DefineDrawHelperClass(hostkernel::DefinitionSet& set);
void DefineDispatcher(hostkernel::DefinitionSet& set);
void DefineDrawingUtils(hostkernel::DefinitionSet& set);
void DefineView(hostkernel::DefinitionSet& set);

namespace {

void DefineDrawClasses(hostkernel::DefinitionSet& set) {
  DefineDrawHelperClass(set);
  DefineDispatcher(set);
  DefineDrawingUtils(set);
  DefineView(set);
}

const hostkernel::HostDefinitions gDrawDefinitions{"draw", &DefineDrawClasses};

}  // namespace
}  // namespace hostdraw
