// The printing-instructions form: whom the printer should contact, the company's address, four lines
// of instructions and the name of the instructions file; one form on the session workspace.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "package/PackageIDs.h"

class IQRStream;

// Fields are empty (null) on a new form. Every setter opens an undo sequence on the form's database
// for the length of the call and marks the form changed, also when the value stays the same.
class IJobTicket : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kJobTicketIID;

  // On the session workspace's form, a null file name becomes "Instructions.txt" (not marked
  // changed) and 0 is answered; any other form is left alone and answers 1. An empty (not null)
  // file name is kept.
  virtual int32 EnsureDefaultFileName() = 0;
  virtual QRString GetContact() const = 0;
  virtual void SetContact(const QRString& v) = 0;
  virtual QRString GetCompanyName() const = 0;
  virtual void SetCompanyName(const QRString& v) = 0;
  virtual QRString GetAddressLine1() const = 0;
  virtual void SetAddressLine1(const QRString& v) = 0;
  virtual QRString GetAddressLine2() const = 0;
  virtual void SetAddressLine2(const QRString& v) = 0;
  virtual QRString GetAddressLine3() const = 0;
  virtual void SetAddressLine3(const QRString& v) = 0;
  virtual QRString GetAddressLine4() const = 0;
  virtual void SetAddressLine4(const QRString& v) = 0;
  virtual QRString GetPhone() const = 0;
  virtual void SetPhone(const QRString& v) = 0;
  virtual QRString GetFax() const = 0;
  virtual void SetFax(const QRString& v) = 0;
  virtual QRString GetEmail() const = 0;
  virtual void SetEmail(const QRString& v) = 0;
  virtual QRString GetInstructions1() const = 0;
  virtual void SetInstructions1(const QRString& v) = 0;
  virtual QRString GetInstructions2() const = 0;
  virtual void SetInstructions2(const QRString& v) = 0;
  virtual QRString GetInstructions3() const = 0;
  virtual void SetInstructions3(const QRString& v) = 0;
  virtual QRString GetInstructions4() const = 0;
  virtual void SetInstructions4(const QRString& v) = 0;
  virtual QRString GetFileName() const = 0;
  virtual void SetFileName(const QRString& v) = 0;

  // The fourteen fields in the order file name, contact, company, address lines 1-4, phone, fax,
  // e-mail, instructions 1-4, each in the host string's stream form.
  virtual void ReadWrite(IQRStream* s, ImplementationID impl) = 0;

 protected:
  ~IJobTicket() = default;
};

// The default name of the instructions file.
inline constexpr const char* kDefaultInstructionsFileName = "Instructions.txt";
