// The printing-instructions form: fourteen empty fields, the default file name on the session's form
// only, undoable setters and the stream order.
#include "PackageTestSession.h"

#include "host/CmdUtils.h"
#include "host/MemoryStream.h"
#include "package/IJobTicket.h"
#include "package/PackageIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace packagetest {
namespace {

using Getter = QRString (IJobTicket::*)() const;
using Setter = void (IJobTicket::*)(const QRString&);

struct FieldCase {
  const char* name;
  Getter get;
  Setter set;
};

// The fields in stream order.
const FieldCase kFields[] = {
    {"FileName", &IJobTicket::GetFileName, &IJobTicket::SetFileName},
    {"Contact", &IJobTicket::GetContact, &IJobTicket::SetContact},
    {"CompanyName", &IJobTicket::GetCompanyName, &IJobTicket::SetCompanyName},
    {"AddressLine1", &IJobTicket::GetAddressLine1, &IJobTicket::SetAddressLine1},
    {"AddressLine2", &IJobTicket::GetAddressLine2, &IJobTicket::SetAddressLine2},
    {"AddressLine3", &IJobTicket::GetAddressLine3, &IJobTicket::SetAddressLine3},
    {"AddressLine4", &IJobTicket::GetAddressLine4, &IJobTicket::SetAddressLine4},
    {"Phone", &IJobTicket::GetPhone, &IJobTicket::SetPhone},
    {"Fax", &IJobTicket::GetFax, &IJobTicket::SetFax},
    {"Email", &IJobTicket::GetEmail, &IJobTicket::SetEmail},
    {"Instructions1", &IJobTicket::GetInstructions1, &IJobTicket::SetInstructions1},
    {"Instructions2", &IJobTicket::GetInstructions2, &IJobTicket::SetInstructions2},
    {"Instructions3", &IJobTicket::GetInstructions3, &IJobTicket::SetInstructions3},
    {"Instructions4", &IJobTicket::GetInstructions4, &IJobTicket::SetInstructions4},
};

QRString Text(const std::string& s) { return QRString(std::string_view(s)); }

class JobTicketTest : public PackageTest {
 protected:
  // A form of a free boss (not the workspace's): a class with only the form.
  void AddTestDefinitions(hostkernel::DefinitionSet& set) override {
    set.classes.push_back({kFreeFormBoss, "FreeJobTicketBoss", {}, {{kJobTicketIID, kJobTicketImpl}}});
  }
  static constexpr ClassID kFreeFormBoss{0x7F200001};
};

TEST_F(JobTicketTest, NewFormIsEmptyAndGetsTheDefaultFileName) {
  // Fourteen null fields; EnsureDefaultFileName on the workspace's form sets "Instructions.txt",
  // records no undo step and answers 0.
  InterfacePtr<IJobTicket> form = OnWorkspace<IJobTicket>();
  ASSERT_TRUE(form);
  for (const FieldCase& f : kFields) EXPECT_TRUE(((*form).*f.get)().IsNull()) << f.name;
  const int32 steps = CmdUtils::GetUndoStepCount(WorkspaceDataBase());
  EXPECT_EQ(form->EnsureDefaultFileName(), 0);
  EXPECT_EQ(form->GetFileName().GetUTF8String(), "Instructions.txt");
  EXPECT_EQ(CmdUtils::GetUndoStepCount(WorkspaceDataBase()), steps);
}

TEST_F(JobTicketTest, EmptyFileNameIsKeptAndOtherFormsAreLeftAlone) {
  // An empty (not null) name stays empty; a form that is not the workspace's answers 1 unchanged.
  InterfacePtr<IJobTicket> form = OnWorkspace<IJobTicket>();
  form->SetFileName(QRString(std::string_view("")));
  EXPECT_EQ(form->EnsureDefaultFileName(), 0);
  EXPECT_TRUE(form->GetFileName().IsEmpty());
  EXPECT_FALSE(form->GetFileName().IsNull());

  InterfacePtr<IJobTicket> free(static_cast<IJobTicket*>(CreateObject(kFreeFormBoss, kJobTicketIID)));
  ASSERT_TRUE(free);
  EXPECT_EQ(free->EnsureDefaultFileName(), 1);
  EXPECT_TRUE(free->GetFileName().IsNull());
}

TEST_F(JobTicketTest, SettersAreUndoableStepsEvenWithoutAChange) {
  // Each setter stores its field only and is one undo step, also for the value the field has.
  InterfacePtr<IJobTicket> form = OnWorkspace<IJobTicket>();
  IDataBase* db = WorkspaceDataBase();
  for (const FieldCase& f : kFields) {
    const int32 steps = CmdUtils::GetUndoStepCount(db);
    ((*form).*f.set)(Text(std::string("value of ") + f.name));
    ((*form).*f.set)(Text(std::string("value of ") + f.name));
    EXPECT_EQ(CmdUtils::GetUndoStepCount(db), steps + 2) << f.name;
    EXPECT_EQ(((*form).*f.get)().GetUTF8String(), std::string("value of ") + f.name);
  }
  for (const FieldCase& f : kFields) EXPECT_EQ(((*form).*f.get)().GetUTF8String(), std::string("value of ") + f.name);
  ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
  EXPECT_TRUE(form->GetInstructions4().IsNull());
  EXPECT_EQ(form->GetInstructions3().GetUTF8String(), "value of Instructions3");
}

TEST_F(JobTicketTest, StreamsTheFieldsInTableOrderAndReadsThemBack) {
  // Written and read back field by field; the first string in the stream is the file name.
  InterfacePtr<IJobTicket> form = OnWorkspace<IJobTicket>();
  for (const FieldCase& f : kFields) ((*form).*f.set)(Text(std::string("<") + f.name + ">"));
  MemoryWriteStream out;
  form->ReadWrite(&out, kJobTicketImpl);

  MemoryReadStream in(out.GetBytes());
  for (const FieldCase& f : kFields) {
    QRString s;
    s.ReadWrite(&in);
    EXPECT_EQ(s.GetUTF8String(), std::string("<") + f.name + ">");
  }
  EXPECT_EQ(in.GetRemaining(), 0u);

  InterfacePtr<IJobTicket> copy(static_cast<IJobTicket*>(CreateObject(kFreeFormBoss, kJobTicketIID)));
  MemoryReadStream again(out.GetBytes());
  copy->ReadWrite(&again, kJobTicketImpl);
  for (const FieldCase& f : kFields) EXPECT_EQ(((*copy).*f.get)(), ((*form).*f.get)()) << f.name;
}

}  // namespace
}  // namespace packagetest
