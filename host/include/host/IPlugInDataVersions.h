// The versions of plug-ins' data: on the session, the version each loaded plug-in writes now (set by
// the plug-in at start-up); on a database's root (the session workspace, a document), the version
// its plug-in data was written with. A database opened with older data of a plug-in, or with data
// but no version, is converted: the host sends the conversion signal (IConversionSignalData.h).
#pragma once

#include <vector>

#include "host/IDs.h"
#include "host/IQRUnknown.h"

struct PlugInDataVersion {
  PluginID plugin;
  int32 major = 0;
  int32 minor = 0;
  friend bool operator==(const PlugInDataVersion&, const PlugInDataVersion&) = default;
};

class QUILL_HOST_API IPlugInDataVersions : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70802};

  // False, and the numbers untouched, when no version is kept for the plug-in.
  virtual bool16 GetVersion(PluginID plugin, int32* major, int32* minor) const = 0;
  // Replaces the plug-in's version (marks a stored list changed when it differs).
  virtual void SetVersion(PluginID plugin, int32 major, int32 minor) = 0;
  // Every kept version, by increasing plug-in ID.
  virtual std::vector<PlugInDataVersion> GetVersions() const = 0;
};
constexpr IID kPlugInDataVersionsIID = IPlugInDataVersions::kDefaultIID;
