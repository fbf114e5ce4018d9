// A snapshot of one ink of a document: its name, kind, screen and the state the inventory gave it.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "package/PackageIDs.h"

class IDocument;

// Made with CreateObject(kInkDescBoss, kInkDescIID), filled once by Init, then only read.
class IInkDesc : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kInkDescIID;

  // Fills the descriptor from the ink: its name, kind (ProcessInkKind), screen and further values;
  // screen angle and frequency read 0 when no PPD applies to the document's print settings. `state`
  // is the inventory's (1: used by visible content); spots are marked when `markSpots` is set. False
  // (nothing filled) when the ink cannot be reached.
  virtual bool16 Init(const UIDRef& ink, IDocument* document, uint32 state, bool16 markSpots) = 0;
  virtual void GetName(QRString* out) const = 0;
  virtual void GetAngle(QRReal* out) const = 0;
  virtual void GetLinesPerInch(QRReal* out) const = 0;
  // The ink's neutral density.
  virtual void GetValueC(QRReal* out) const = 0;
  // 1 process, 2 spot, 3 another process ink, 0 otherwise.
  virtual uint32 GetKind() const = 0;
  // Whether the ink prints as process colours.
  virtual bool16 GetFlagD() const = 0;
  // Its trapping sequence.
  virtual void GetValueE(QRReal* out) const = 0;
  virtual bool16 IsStateOne() const = 0;
  virtual bool16 GetSpotFlag() const = 0;
  virtual void GetInkRef(UIDRef* out) const = 0;
  // The ink's UID is valid or its database is set.
  virtual bool16 IsValid() const = 0;
  // Lets go of the document's database, so that the descriptor outlives the document: GetInkRef then
  // gives the ink's UID without a database.
  virtual void Detach() = 0;

 protected:
  ~IInkDesc() = default;
};
