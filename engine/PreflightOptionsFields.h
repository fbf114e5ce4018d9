// The fields that the session's and a document's preflight options share, their getters and the
// field-by-field copy; each implementation adds its own setters and stream form.
#pragma once

#include <string>

#include "engine/IPreflightOptions.h"
#include "host/IQRStream.h"
#include "plugin/PreflightGlobals.h"

// Holds the option values behind the getters and leaves the setters to derived classes. CopyFrom
// reads the source through its interface and writes through this object's own virtual setters, so
// a derived class's rules about marking changes and refusing values apply to each copied field.
// The protected range checks serve the derived stream code: they record a failure on the stream
// and return false, and the caller must then drop what it read.
class PreflightOptionsFields : public CQRUnknown<IPreflightOptions> {
 public:
  bool16 IsPreflightOff() const override { return fPreflightOff; }
  int32 GetOptionInt() const override { return fProfilePolicy; }
  QRString GetProfileName() const override { return fProfileName; }
  bool16 GetTransientFlag() const override { return fProfileEmbedded; }
  bool16 GetOptionEm() const override { return fEmbedInNewDocuments; }
  int32 GetScope() const override { return fLayers; }
  bool16 GetOptionPB() const override { return fPasteboard; }
  bool16 GetOptionNp() const override { return fNonPrinting; }
  uint32 GetTransientID() const override { return fPageScope; }
  QRString GetTransientText() const override { return fPageRange; }

  void CopyFrom(const IPreflightOptions* other) override {
    if (!other) return;
    SetTransientID(other->GetTransientID());
    SetTransientText(other->GetTransientText());
    SetScope(other->GetScope());
    SetOptionPB(other->GetOptionPB());
    SetOptionNp(other->GetOptionNp());
    SetPreflightOff(other->IsPreflightOff());
    SetOptionInt(other->GetOptionInt());
    SetProfileName(other->GetProfileName());
    SetTransientFlag(other->GetTransientFlag());
    SetOptionEm(other->GetOptionEm());
  }

 protected:
  // Checks of stored values on reading: a value outside its enumeration marks the stream corrupt.
  static bool IsKnownLayers(IQRStream* s, int32 layers) {
    // The two enumerators are inclusive ends, so a new one outside them is rejected until these
    // bounds change.
    return IsInRange(s, layers, int32(PreflightLayers::kAll), int32(PreflightLayers::kVisibleAndPrintable), "layers");
  }
  static bool IsKnownProfilePolicy(IQRStream* s, int32 policy) {
    return IsInRange(s, policy, int32(PreflightProfilePolicy::kEmbeddedProfile),
                     int32(PreflightProfilePolicy::kWorkingProfile), "profile policy");
  }
  static bool IsKnownPageScope(IQRStream* s, uint32 scope) {
    // Widening to int64 keeps large unsigned values positive: 0xFFFFFFFF is compared and reported
    // as 4294967295, not as -1.
    return IsInRange(s, int64(scope), int64(PreflightPageScope::kAllPages), int64(PreflightPageScope::kPageRange),
                     "page scope");
  }

  // Each derived class must decide whether preflight starts off; the remaining options, apart from
  // the profile name set here, take the initializers below.
  PreflightOptionsFields(IQRBoss* boss, bool16 preflightOff)
      : CQRUnknown(boss), fPreflightOff(preflightOff), fProfileName(preflight::DefaultProfileNameKey()) {}
  // Protected, so code outside the hierarchy cannot destroy an object through this type.
  ~PreflightOptionsFields() = default;

  uint32 fPageScope = uint32(PreflightPageScope::kAllPages);
  QRString fPageRange{"", QRString::TranslateDuringCall::kNo};
  int32 fLayers = int32(PreflightLayers::kVisibleAndPrintable);
  bool16 fPasteboard = kFalse;
  bool16 fNonPrinting = kFalse;
  bool16 fPreflightOff;
  int32 fProfilePolicy = int32(PreflightProfilePolicy::kEmbeddedProfile);
  QRString fProfileName;
  bool16 fProfileEmbedded = kFalse;
  bool16 fEmbedInNewDocuments = kFalse;

 private:
  // Both ends are accepted, and the stream must not be null because a failure is written to it.
  // With value 7, bounds 0 and 3 and the label "layers", the message reads "layers 7 is not known
  // (0 to 3)".
  static bool IsInRange(IQRStream* s, int64 value, int64 lo, int64 hi, const char* what) {
    if (value >= lo && value <= hi) return true;
    s->SetFailure(StreamState::kCorrupt, std::string(what) + " " + std::to_string(value) + " is not known (" +
                                             std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return false;
  }
};
