// The printing-instructions form of the session workspace: fourteen texts, undoable setters and the
// stream form.
#include <array>
#include <memory>

#include "host/CmdUtils.h"
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "host/Session.h"
#include "package/IJobTicket.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// The fields in stream order.
enum Field : size_t {
  // The values are both the indexes into fFields and the order in the stream. Moving or inserting
  // an entry changes how stored forms are read.
  kFileName,
  kContact,
  kCompanyName,
  kAddressLine1,
  kAddressLine2,
  kAddressLine3,
  kAddressLine4,
  kPhone,
  kFax,
  kEmail,
  kInstructions1,
  kInstructions2,
  kInstructions3,
  kInstructions4,
  // Sizes the array and must stay last.
  kFieldCount
};

// Keeps the form's texts in one array indexed by Field. The getters hand out copies, the setters
// all go through Set, and ReadWrite stores the whole array.
class JobTicket : public PackageUnknown<IJobTicket> {
 public:
  using PackageUnknown::PackageUnknown;

  // Fills in the default file name for the form that lives in the session's workspace. Returns 1
  // and changes nothing for a form in another database or when there is no session; returns 0
  // otherwise, also when a name was already there.
  int32 EnsureDefaultFileName() override {
    ISession* session = GetExecutionContextSession();
    IDataBase* workspace = session ? session->GetWorkspaceDataBase() : nullptr;
    if (!workspace || ::GetDataBase(this) != workspace) return 1;
    // Tests for a null string, so a name that was set before is kept. The field is written
    // directly, without the undo sequence that Set opens.
    if (fFields[kFileName].IsNull())
      fFields[kFileName] = QRString(kDefaultInstructionsFileName, QRString::TranslateDuringCall::kNo);
    return 0;
  }
  QRString GetContact() const override { return fFields[kContact]; }
  void SetContact(const QRString& v) override { Set(kContact, v); }
  QRString GetCompanyName() const override { return fFields[kCompanyName]; }
  void SetCompanyName(const QRString& v) override { Set(kCompanyName, v); }
  QRString GetAddressLine1() const override { return fFields[kAddressLine1]; }
  void SetAddressLine1(const QRString& v) override { Set(kAddressLine1, v); }
  QRString GetAddressLine2() const override { return fFields[kAddressLine2]; }
  void SetAddressLine2(const QRString& v) override { Set(kAddressLine2, v); }
  QRString GetAddressLine3() const override { return fFields[kAddressLine3]; }
  void SetAddressLine3(const QRString& v) override { Set(kAddressLine3, v); }
  QRString GetAddressLine4() const override { return fFields[kAddressLine4]; }
  void SetAddressLine4(const QRString& v) override { Set(kAddressLine4, v); }
  QRString GetPhone() const override { return fFields[kPhone]; }
  void SetPhone(const QRString& v) override { Set(kPhone, v); }
  QRString GetFax() const override { return fFields[kFax]; }
  void SetFax(const QRString& v) override { Set(kFax, v); }
  QRString GetEmail() const override { return fFields[kEmail]; }
  void SetEmail(const QRString& v) override { Set(kEmail, v); }
  QRString GetInstructions1() const override { return fFields[kInstructions1]; }
  void SetInstructions1(const QRString& v) override { Set(kInstructions1, v); }
  QRString GetInstructions2() const override { return fFields[kInstructions2]; }
  void SetInstructions2(const QRString& v) override { Set(kInstructions2, v); }
  QRString GetInstructions3() const override { return fFields[kInstructions3]; }
  void SetInstructions3(const QRString& v) override { Set(kInstructions3, v); }
  QRString GetInstructions4() const override { return fFields[kInstructions4]; }
  void SetInstructions4(const QRString& v) override { Set(kInstructions4, v); }
  QRString GetFileName() const override { return fFields[kFileName]; }
  void SetFileName(const QRString& v) override { Set(kFileName, v); }

  // The stream holds the strings one after another with no count or tags, so reading and writing
  // must go through the same fields in the same order.
  void ReadWrite(IQRStream* s, ImplementationID) override {
    if (!s) return;
    if (s->IsWriting()) {
      for (QRString& f : fFields) f.ReadWrite(s);
      return;
    }
    // A damaged stream leaves the form as it was.
    std::array<QRString, kFieldCount> read;
    // Reads into a separate array and takes it over in one move once the stream has proved good
    // after the last string; a failure halfway cannot leave a mix of old and new texts.
    for (QRString& f : read) f.ReadWrite(s);
    if (s->IsOk()) fFields = std::move(read);
  }

 private:
  // The sequence object lives until the method returns, so both PreDirty and the assignment fall
  // inside it. PreDirty must come before the change. The old value is not compared, so setting the
  // same text also marks the form as changed.
  void Set(Field f, const QRString& v) {
    auto sequence = std::make_shared<CmdUtils::AutoUndoSequencePtr>(::GetDataBase(this));
    PreDirty();
    fFields[f] = v;
  }

  std::array<QRString, kFieldCount> fFields;
};

const preflight::FactoryRecord<JobTicket, preflight::Persistence::kPersistent> gJobTicketRecord{kJobTicketImpl};

}  // namespace
