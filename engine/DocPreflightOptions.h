// The preflight options of one document, persistent in the document's database. It keeps neither
// the profile policy nor the embed-in-new-documents flag: those setters do nothing.
#pragma once

#include "engine/PreflightOptionsFields.h"

class DocPreflightOptions : public PreflightOptionsFields {
 public:
  explicit DocPreflightOptions(IQRBoss* boss);

  void SetPreflightOff(bool16 off) override;
  void SetOptionInt(int32) override {}
  void SetProfileName(const QRString& name) override;
  void SetTransientFlag(bool16 embedded) override;
  void SetOptionEm(bool16) override {}
  void SetScope(int32 layers) override;
  void SetOptionPB(bool16 pasteboard) override;
  void SetOptionNp(bool16 nonPrinting) override;
  void SetTransientID(uint32 pageScope) override;
  void SetTransientText(const QRString& range) override;

  // The page scope and the page range. A page scope of 1 read back is set to 0 at once (the options
  // are marked changed inside a transaction of the database), so a reopened document is checked on
  // all pages and keeps its range text. A stream that fails part way leaves every field as it was.
  void ReadWrite(IQRStream* s, ImplementationID impl) override;
  // The other stored fields: preflight off, profile name, layers, pasteboard, non-printing.
  void ReadWriteDocumentFields(IQRStream* s);

 private:
  // Marks the options changed with the database's change monitor off, as every change of them is.
  void MarkChanged();
  template <class T>
  void Change(T& field, const T& value);
};
