// The data of the conversion signal, which the host sends when it opens a database (a document, the
// session workspace) that holds data of a loaded plug-in written by an older version of it, or
// without a version: each responder brings its plug-in's data up to date.
#pragma once

#include <vector>

#include "host/IDs.h"
#include "host/IQRUnknown.h"

class IDataBase;

// The signal and the signal manager that carries this data.
constexpr ServiceID kConversionSignal{70804};
constexpr ClassID kConversionSignalMgrBoss{70805};
// The host's declaration of the conversion signal, for a responder's boss (IID 289).
constexpr ImplementationID kConversionResponderServiceImpl{70806};

class QUILL_HOST_API IConversionSignalData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{394};

  // The version of the plug-in's data in the database being converted; false when it holds none.
  virtual bool16 GetStoredVersion(PluginID plugin, int32* major, int32* minor) const = 0;
  // The database being converted.
  virtual IDataBase* GetDataBase() const = 0;
  // A class whose objects the conversion removed (told once per object, in order).
  virtual void ReportRemovedClass(ClassID cls) = 0;
  virtual std::vector<ClassID> GetRemovedClasses() const = 0;
};
constexpr IID kConversionSignalDataIID = IConversionSignalData::kDefaultIID;
