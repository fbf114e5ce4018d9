// The base of error-string services: answers from a table of the plug-in's resources,
// resources/errors/<table ID>.json beside the plug-in library (or in $QUILL_RESOURCES/errors):
//   { "table": 340, "entries": [ { "code": 80386, "string": "kSomeErrorKey",
//                                  "description": "kSomeErrorKeyDescription" } ] }
// "description" is optional. The table is read on the first question; a missing or malformed table
// answers no text and leaves a message naming the file and the fault (GetTableError), which is also
// written once on standard error.
#pragma once

#include <map>
#include <string>

#include "host/IErrorStringService.h"

class QUILL_HOST_API CErrorStringService : public CQRUnknown<IErrorStringService> {
 public:
  CErrorStringService(IQRBoss* boss, PluginID plugin, int32 tableID);
  virtual ~CErrorStringService();

  bool16 HasUserErrorString(ErrorCode code, IQRUnknown* context) override;
  QRString GetUserErrorString(ErrorCode code, IQRUnknown* context) override;
  bool16 HasUserErrorDescription(ErrorCode code, IQRUnknown* context) override;
  QRString GetUserErrorDescription(ErrorCode code, IQRUnknown* context) override;

  // Empty when the table was read (or not yet asked for).
  const std::string& GetTableError();

 private:
  struct Entry {
    std::string string;
    std::string description;
  };
  void LoadTable();
  void ReadTable();

  PluginID fPlugin;
  int32 fTableID;
  bool fLoaded = false;
  std::map<ErrorCode, Entry> fEntries;
  std::string fTableError;
};
