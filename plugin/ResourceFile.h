// Where the plug-in library lives: the resource-file record that the library's attach hook fills
// when the library is mapped, before the host calls anything.
#pragma once

#include "host/QLFile.h"
#include "host/Types.h"

namespace preflight {

struct ResourceFileInfo {
  // The library's own file, as an absolute path of any length; empty when the system could not tell.
  QLFile file;
  uint16 reserved16a = 0;
  uint16 reserved16b = 0;
  uint64 reserved64 = 0;
};

// The record of this library.
const ResourceFileInfo& PlugInResourceFile();

// The absolute path of the loaded file (library or program) that contains `address`; empty when
// `address` lies in no loaded file. Relative load paths are made absolute against the current folder.
QLFile FileContainingAddress(const void* address);

}  // namespace preflight
