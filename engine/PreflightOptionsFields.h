// The fields that the session's and a document's preflight options share, their getters and the
// field-by-field copy; each implementation adds its own setters and stream form.
#pragma once

#include "engine/IPreflightOptions.h"
#include "plugin/PreflightGlobals.h"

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
  PreflightOptionsFields(IQRBoss* boss, bool16 preflightOff)
      : CQRUnknown(boss), fPreflightOff(preflightOff), fProfileName(preflight::DefaultProfileNameKey()) {}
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
};
