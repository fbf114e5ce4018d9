// A book's preflight options: which documents of the book, which layers, whether the pasteboard and
// non-printing objects count, and which profile. On a book's preflight data boss, and on free copies
// (kPreflightBookOptionsBoss).
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/Types.h"

class IQRStream;

// Which profile checks the book's documents (GetModeB).
enum class PreflightBookProfileMode : int32 {
  // Each document's own: its embedded profile, else the session's working profile.
  kDocumentProfile = 0,
  // The profile the book options name (GetProfileName), from the session's list.
  kBookProfile = 1,
};

// The setters store the value (all but SetFlagA only when it differs) and mark nothing changed: the
// options are not stored with the book. They change through the set-book-options command.
class IPreflightBookOptions : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80455};

  // True: every document of the book; false: the selected documents. Default true.
  virtual void SetFlagA(bool16 allDocuments) = 0;
  virtual bool16 GetFlagA() const = 0;
  // The layers (PreflightLayers), copied into each document's options. Default 2.
  virtual void SetModeA(int32 layers) = 0;
  virtual int32 GetModeA() const = 0;
  // Objects on the pasteboard take part. Default false.
  virtual void SetFlagB(bool16 pasteboard) = 0;
  virtual bool16 GetFlagB() const = 0;
  // Non-printing objects take part. Default false.
  virtual void SetFlagC(bool16 nonPrinting) = 0;
  virtual bool16 GetFlagC() const = 0;
  // A PreflightBookProfileMode value. Default 1.
  virtual void SetModeB(int32 mode) = 0;
  virtual int32 GetModeB() const = 0;
  // The book profile's name. Default the key "kDefaultProfileName".
  virtual void SetProfileName(const QRString& name) = 0;
  virtual QRString GetProfileName() const = 0;
  // Kept, copied and streamed; nothing reads it. Default false.
  virtual void SetFlagD(bool16 flag) = 0;
  virtual bool16 GetFlagD() const = 0;
  // Every field through the setters, FlagD last. Nil copies nothing.
  virtual void CopyFrom(const IPreflightBookOptions* other) = 0;
  // FlagA, ModeA, FlagB, FlagC, ModeB, ProfileName, FlagD. A stream that fails part way leaves every
  // field as it was.
  virtual void ReadWrite(IQRStream* s, ImplementationID impl) = 0;
};
constexpr IID kPreflightBookOptionsIID = IPreflightBookOptions::kDefaultIID;
