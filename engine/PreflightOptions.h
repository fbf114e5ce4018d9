// The session's preflight options, on the session workspace: the defaults new documents start from,
// and the private run options each preflight process keeps.
#pragma once

#include "engine/PreflightOptionsFields.h"

class PreflightOptions : public PreflightOptionsFields {
 public:
  explicit PreflightOptions(IQRBoss* boss);

  void SetPreflightOff(bool16 off) override;
  void SetOptionInt(int32 policy) override;
  void SetProfileName(const QRString& name) override;
  // Not part of the session's stored form, so stored without marking the options changed.
  void SetTransientFlag(bool16 embedded) override;
  void SetOptionEm(bool16 embed) override;
  void SetScope(int32 layers) override;
  void SetOptionPB(bool16 pasteboard) override;
  void SetOptionNp(bool16 nonPrinting) override;
  // Not part of the session's stored form, so stored without marking the options changed.
  void SetTransientID(uint32 pageScope) override;
  // Always assigned (flags included) and never marks the options changed.
  void SetTransientText(const QRString& range) override;

  // Preflight off, profile policy, profile name, embed in new documents, layers, pasteboard,
  // non-printing. A stream that fails part way leaves every field as it was.
  void ReadWrite(IQRStream* s, ImplementationID impl) override;

  // True when the user-interface locale's product feature set (the high byte of the locale's first
  // word) is 0x04 or 0x02: those products start with live preflight off.
  static bool IsPreflightOffByDefault();

 private:
  template <class T>
  void Change(T& field, const T& value);
};
