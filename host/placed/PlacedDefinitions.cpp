// The placed-content area's classes and the interfaces it adds to placed items, links and the
// utilities boss.
#include "kernel/Kernel.h"

namespace hostplaced {

void AddColorProfileDefinitions(hostkernel::DefinitionSet& set);
void AddColorSettingsChangeDefinitions(hostkernel::DefinitionSet& set);
void AddPlacedItemDefinitions(hostkernel::DefinitionSet& set);
void AddPlacedUtilsDefinitions(hostkernel::DefinitionSet& set);

namespace {

void DefinePlacedClasses(hostkernel::DefinitionSet& set) {
  AddColorProfileDefinitions(set);
  AddColorSettingsChangeDefinitions(set);
  AddPlacedItemDefinitions(set);
  AddPlacedUtilsDefinitions(set);
}

const hostkernel::HostDefinitions gPlacedDefinitions{"placed", &DefinePlacedClasses};

}  // namespace
}  // namespace hostplaced
