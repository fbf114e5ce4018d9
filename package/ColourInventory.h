// The colour pass of the document inventory walk: the inks the pages print with and whether visible
// content uses them, duplicate spot swatches, and the state of the two source profiles.
#pragma once

#include "host/UID.h"

class IDocument;

namespace package {

class PreflightData;

class ColourInventory {
 public:
  ColourInventory(PreflightData& data, IDocument* document) : fData(data), fDocument(document) {}
  // A nested bar of three tasks (inks, swatches, source profiles); a cancellation stops the rest.
  void Run();

  // The inks the document's pages print with under the drawing flags, each once, in the order the
  // pages report them. A nested bar of one step per page; stops when cancelled.
  UIDList CollectInks(int32 drawFlags) const;
  void InkList();
  void Swatches();
  void SourceProfiles();

 private:
  PreflightData& fData;
  IDocument* fDocument;
};

}  // namespace package
