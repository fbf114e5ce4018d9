// The print settings of one document as report lines: each operation answers one finished,
// translated line (label and value) for one setting, read from the settings afresh.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "package/PackageIDs.h"

class IDocument;

// Made with CreateObject(kPrintSettingsDescBoss, kPrintSettingsDescIID); bound with Init, which the
// line operations expect to have answered true.
class IPrintSettingsDesc : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kPrintSettingsDescIID;

  // Binds the document's print settings: those of the print-settings object that the boss's
  // command data names when its flag (IIntData, 4099) is set (IUIDData, 4100), else those of the
  // document's workspace. False when no print settings are found.
  virtual bool16 Init(IDocument* document) = 0;
  virtual QRString GetEvenOdd() = 0;
  virtual QRString GetPages() = 0;
  virtual QRString GetTiling() = 0;
  virtual QRString GetScale() = 0;
  virtual QRString GetPageMarks() = 0;
  virtual QRString GetBleed() = 0;
  virtual QRString GetColorState() = 0;
  virtual QRString GetPageSize() = 0;
  virtual QRString GetPaperDimensions() = 0;
  virtual QRString GetOrientation() = 0;
  virtual QRString GetReaderSpreads() = 0;
  virtual QRString GetProof() = 0;
  virtual QRString GetPagePosition() = 0;
  virtual QRString GetPrintLayers() = 0;
  virtual QRString GetTrapping() = 0;
  virtual QRString GetOPIDSCImageReplacement() = 0;
  virtual QRString GetPPD() = 0;
  virtual QRString GetNumCopies() = 0;
  virtual QRString GetSendImageData() = 0;
  // Always the "unknown" value: the host has no such setting.
  virtual QRString GetInvert() = 0;
  virtual QRString GetNegative() = 0;
  // Always the "unknown" value.
  virtual QRString GetMirror() = 0;
  virtual QRString GetFlipMode() = 0;
  // Always the "unknown" value.
  virtual QRString GetFlipVertical() = 0;
  // True when a PPD applies to the settings (their no-PPD query answers 0).
  virtual bool16 IsPPDApplicable() = 0;
  virtual QRString GetPrintingTo() = 0;

 protected:
  ~IPrintSettingsDesc() = default;
};

// The lines the reports print, in their printed order; the descriptor's other lines (invert, mirror,
// vertical flip) are not printed.
using PrintSettingsLine = QRString (IPrintSettingsDesc::*)();
inline constexpr PrintSettingsLine kPrintedSettingsLines[] = {&IPrintSettingsDesc::GetPPD,
                                                              &IPrintSettingsDesc::GetPrintingTo,
                                                              &IPrintSettingsDesc::GetNumCopies,
                                                              &IPrintSettingsDesc::GetReaderSpreads,
                                                              &IPrintSettingsDesc::GetEvenOdd,
                                                              &IPrintSettingsDesc::GetPages,
                                                              &IPrintSettingsDesc::GetProof,
                                                              &IPrintSettingsDesc::GetTiling,
                                                              &IPrintSettingsDesc::GetScale,
                                                              &IPrintSettingsDesc::GetPagePosition,
                                                              &IPrintSettingsDesc::GetPrintLayers,
                                                              &IPrintSettingsDesc::GetPageMarks,
                                                              &IPrintSettingsDesc::GetBleed,
                                                              &IPrintSettingsDesc::GetColorState,
                                                              &IPrintSettingsDesc::GetTrapping,
                                                              &IPrintSettingsDesc::GetSendImageData,
                                                              &IPrintSettingsDesc::GetOPIDSCImageReplacement,
                                                              &IPrintSettingsDesc::GetPageSize,
                                                              &IPrintSettingsDesc::GetPaperDimensions,
                                                              &IPrintSettingsDesc::GetOrientation,
                                                              &IPrintSettingsDesc::GetNegative,
                                                              &IPrintSettingsDesc::GetFlipMode};
