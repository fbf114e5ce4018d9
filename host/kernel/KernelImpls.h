// Factory records of the kernel's own implementations, for the kernel's class definitions.
#pragma once

#include "kernel/Kernel.h"

namespace hostkernel {
ImplementationRecord SessionImplRecord();
ImplementationRecord PlugInRegistryImplRecord();
ImplementationRecord ServiceRegistryImplRecord();
}  // namespace hostkernel
