// The plug-ins a document records (those whose persistent data it holds), on the document boss,
// and the session's answer about a plug-in, on the session.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

// What a document knows of one plug-in it records.
struct PlugInRecord {
  QRString name;  // not translatable; empty when the plug-in gives none
};

// The names of the plug-ins a document records, kept by its plug-in list.
class QUILL_HOST_API IPlugInInfo {
 public:
  // Reads the names again (they are those the loaded plug-ins give themselves).
  virtual void Refresh() = 0;
  // The record of a plug-in the document records; false (`out` untouched) for any other.
  virtual bool16 GetRecord(PluginID plugin, PlugInRecord* out) const = 0;

 protected:
  ~IPlugInInfo() = default;
};

class QUILL_HOST_API IPlugInDataList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{366};
  // The list's information object; it lives as long as the list's boss.
  virtual IPlugInInfo* GetPlugInInfo() = 0;
  // The plug-ins whose implementations stream data of the document's objects, by increasing ID,
  // each once. The list is read from the document at every call.
  virtual int32 GetPlugInCount() const = 0;
  // The first plug-in, and the one after `previous`; kInvalidPlugin past the end.
  virtual PluginID GetFirstPlugIn() const = 0;
  virtual PluginID GetNextPlugIn(PluginID previous) const = 0;
};
constexpr IID kPlugInDataListIID = IPlugInDataList::kDefaultIID;

class QUILL_HOST_API ISessionPlugInList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{370};
  // True when the plug-in is loaded in this session.
  virtual bool16 IsPlugInLoaded(PluginID plugin) const = 0;
  // The name a loaded plug-in gives itself (its boss definitions'); false, `out` untouched, for a
  // plug-in that is not loaded or gives no name. The name is not translatable.
  virtual bool16 GetPlugInName(PluginID plugin, QRString* out) const = 0;
};
constexpr IID kSessionPlugInListIID = ISessionPlugInList::kDefaultIID;
