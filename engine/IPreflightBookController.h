// The run over the documents of a book: each one is opened when it is not open, given the book's
// options, preflighted to completion and closed again when the run opened it, in time-limited steps
// so that a caller can show progress and let the user cancel. On a book's preflight data boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class IPreflightBookController : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80459};

  // Starts a run over the contents, in this order (UIDs of book contents of the book's database).
  // A run under way is stopped first. Each content gets a record (made when missing), queued.
  virtual void Start(const UIDList& contents) = 0;
  // Runs steps until `seconds` are used up (at least one step per call) or the run is done; answers
  // whether it is done.
  virtual bool16 DoWork(const double& seconds) = 0;
  // The progress from 0.0 to 1.0 and the key of what is being done (untranslated); answers whether
  // the run is done.
  virtual bool16 GetStatus(double* progress, QRString* statusKey) const = 0;
  virtual bool16 IsCancelling() const = 0;
  // The document under way finishes through its closing; the others are skipped.
  virtual void Cancel() = 0;
  // Ends the run at once: a document the run opened is closed, so the run leaves none open.
  virtual void Stop() = 0;
};
constexpr IID kPreflightBookControllerIID = IPreflightBookController::kDefaultIID;
constexpr IID kPreflightBookStatusIID = kPreflightBookControllerIID;
