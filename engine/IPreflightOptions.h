// How a document is preflighted: whether live preflight runs, with which profile, on which layers
// and pages, and whether the pasteboard and non-printing objects count.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/Types.h"

class IQRStream;

// Layers that take part (GetScope).
enum class PreflightLayers : int32 { kAll = 0, kVisible = 1, kVisibleAndPrintable = 2 };
// Which profile a newly opened document is checked with (GetOptionInt).
enum class PreflightProfilePolicy : int32 { kEmbeddedProfile = 0, kWorkingProfile = 1 };
// Which pages take part (GetTransientID).
enum class PreflightPageScope : uint32 { kAllPages = 0, kPageRange = 1 };

// Setters change nothing when the value equals the stored one; otherwise the object is marked
// changed first. Options are never changed in place by their users: they copy, change the copy and
// hand it to a command.
class IPreflightOptions : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80407};

  virtual void SetPreflightOff(bool16 off) = 0;
  virtual bool16 IsPreflightOff() const = 0;
  // The profile policy (PreflightProfilePolicy).
  virtual void SetOptionInt(int32 policy) = 0;
  virtual int32 GetOptionInt() const = 0;
  // A null string is ignored; an empty one is stored.
  virtual void SetProfileName(const QRString& name) = 0;
  virtual QRString GetProfileName() const = 0;
  // Whether the profile name names a profile embedded in the document.
  virtual void SetTransientFlag(bool16 embedded) = 0;
  virtual bool16 GetTransientFlag() const = 0;
  // Whether new documents get the named session profile embedded.
  virtual void SetOptionEm(bool16 embed) = 0;
  virtual bool16 GetOptionEm() const = 0;
  // The layers (PreflightLayers); any value is stored as given.
  virtual void SetScope(int32 layers) = 0;
  virtual int32 GetScope() const = 0;
  virtual void SetOptionPB(bool16 pasteboard) = 0;
  virtual bool16 GetOptionPB() const = 0;
  virtual void SetOptionNp(bool16 nonPrinting) = 0;
  virtual bool16 GetOptionNp() const = 0;
  // The page scope (PreflightPageScope).
  virtual void SetTransientID(uint32 pageScope) = 0;
  virtual uint32 GetTransientID() const = 0;
  // The page-range text used when the page scope is a range.
  virtual void SetTransientText(const QRString& range) = 0;
  virtual QRString GetTransientText() const = 0;
  // Copies every field of `other` through this object's own setters: page scope, page range,
  // layers, pasteboard, non-printing, preflight off, profile policy, profile name, profile embedded,
  // embed in new documents. Nil copies nothing.
  virtual void CopyFrom(const IPreflightOptions* other) = 0;
  virtual void ReadWrite(IQRStream* s, ImplementationID impl) = 0;

 protected:
  ~IPreflightOptions() = default;
};
constexpr IID kPreflightOptionsIID = IPreflightOptions::kDefaultIID;
