// Tests of a document's preflight options: the fields it does not keep, marking, copying, stream
// bytes and the reset of a stored page range on reading.
#include "engine/DocPreflightOptions.h"

#include <gtest/gtest.h>

#include <vector>

#include <filesystem>

#include "EngineTestSession.h"
#include "FakeBoss.h"
#include "database/DataBase.h"
#include "engine/PreflightOptions.h"
#include "host/HostIDs.h"
#include "host/InterfacePtr.h"
#include "host/MemoryStream.h"
#include "host/Session.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using enginetest::FakeBoss;

std::vector<uint8> Bytes(DocPreflightOptions& o) {
  MemoryWriteStream w;
  o.ReadWrite(&w, kDocPreflightOptionsImpl);
  EXPECT_TRUE(w.IsOk());
  return w.GetBytes();
}

TEST(DocPreflightOptionsTest, PolicyAndEmbedFlagAreNotKept) {
  // SetOptionInt and SetOptionEm do nothing: the policy stays 0, the flag false, nothing is marked.
  FakeBoss boss;
  DocPreflightOptions o(&boss);
  o.SetOptionInt(1);
  o.SetOptionEm(kTrue);
  EXPECT_EQ(o.GetOptionInt(), 0);
  EXPECT_EQ(o.GetOptionEm(), kFalse);
  EXPECT_EQ(boss.preDirties, 0);
}

TEST(DocPreflightOptionsTest, EveryKeptFieldIsMarkedWhenItChanges) {
  // All eight kept fields mark the options changed, but only when the value changes.
  FakeBoss boss;
  DocPreflightOptions o(&boss);
  o.SetScope(2);
  o.SetTransientID(0);
  o.SetTransientText(QRString("", QRString::TranslateDuringCall::kNo));
  EXPECT_EQ(boss.preDirties, 0);
  o.SetPreflightOff(kTrue);
  o.SetProfileName(QRString(u"Print"));
  o.SetTransientFlag(kTrue);
  o.SetScope(0);
  o.SetOptionPB(kTrue);
  o.SetOptionNp(kTrue);
  o.SetTransientID(1);
  o.SetTransientText(QRString(u"2-3"));
  EXPECT_EQ(boss.preDirties, 8);
  o.SetProfileName(QRString());
  EXPECT_EQ(o.GetProfileName().Units(), u"Print");
  EXPECT_EQ(boss.preDirties, 8);
}

TEST(DocPreflightOptionsTest, CopyFromSessionOptionsSkipsPolicyAndEmbedFlag) {
  // Copying session options into document options carries every field but the two it does not keep.
  FakeBoss a;
  FakeBoss b;
  PreflightOptions session(&a);
  session.SetOptionInt(1);
  session.SetOptionEm(kTrue);
  session.SetScope(1);
  session.SetProfileName(QRString(u"Print"));
  session.SetTransientFlag(kTrue);
  DocPreflightOptions doc(&b);
  doc.CopyFrom(&session);
  EXPECT_EQ(doc.GetOptionInt(), 0);
  EXPECT_EQ(doc.GetOptionEm(), kFalse);
  EXPECT_EQ(doc.GetScope(), 1);
  EXPECT_EQ(doc.GetProfileName().Units(), u"Print");
  EXPECT_EQ(doc.GetTransientFlag(), kTrue);
}

TEST(DocPreflightOptionsTest, StreamBytesAreThePageFields) {
  // The document stream holds the page scope (int32) and the page range (the host's string form).
  FakeBoss boss;
  DocPreflightOptions o(&boss);
  EXPECT_EQ(Bytes(o), (std::vector<uint8>{0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00}));
  QRString range(u"4-6");
  o.SetTransientText(range);
  EXPECT_EQ(Bytes(o), (std::vector<uint8>{0x00, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, '4', 0x00, '-', 0x00,
                                          '6', 0x00}));
}

TEST(DocPreflightOptionsTest, StoredPageRangeScopeIsResetOnRead) {
  // Written with page scope 1, the options read back with scope 0 and the same range text, and the
  // read marks them changed; a stored scope of 0 reads without marking.
  FakeBoss a;
  DocPreflightOptions from(&a);
  from.SetTransientID(1);
  from.SetTransientText(QRString(u"3-5"));
  const std::vector<uint8> bytes = Bytes(from);
  ASSERT_EQ(bytes[0], 1);

  FakeBoss b;
  DocPreflightOptions to(&b);
  MemoryReadStream r(bytes);
  to.ReadWrite(&r, kDocPreflightOptionsImpl);
  ASSERT_TRUE(r.IsOk()) << r.GetFailureMessage();
  EXPECT_EQ(to.GetTransientID(), 0u);
  EXPECT_EQ(to.GetTransientText().Units(), u"3-5");
  EXPECT_EQ(b.preDirties, 1);

  FakeBoss c;
  DocPreflightOptions plain(&c);
  const std::vector<uint8> zero = {0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, '9', 0x00};
  MemoryReadStream r2(zero);
  plain.ReadWrite(&r2, kDocPreflightOptionsImpl);
  ASSERT_TRUE(r2.IsOk()) << r2.GetFailureMessage();
  EXPECT_EQ(plain.GetTransientText().Units(), u"9");
  EXPECT_EQ(c.preDirties, 0);
}

TEST(DocPreflightOptionsTest, CutShortStreamChangesNothing) {
  // A stream that ends inside the page range fails and leaves both fields as they were.
  const std::vector<uint8> bytes = {0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00, '1', 0x00};
  FakeBoss boss;
  DocPreflightOptions o(&boss);
  MemoryReadStream r(bytes);
  o.ReadWrite(&r, kDocPreflightOptionsImpl);
  EXPECT_FALSE(r.IsOk());
  EXPECT_EQ(o.GetTransientID(), 0u);
  EXPECT_TRUE(o.GetTransientText().IsEmpty());
  EXPECT_EQ(boss.preDirties, 0);
}

TEST(DocPreflightOptionsTest, AnUnknownPageScopeIsCorrupt) {
  // Only all pages (0) and a page range (1) are stored scopes; another fails the stream and changes
  // nothing.
  const std::vector<uint8> bytes = {0x05, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, '9', 0x00};
  FakeBoss boss;
  DocPreflightOptions o(&boss);
  MemoryReadStream r(bytes);
  o.ReadWrite(&r, kDocPreflightOptionsImpl);
  EXPECT_EQ(r.GetFailureMessage(), "offset 11: page scope 5 is not known (0 to 1)");
  EXPECT_EQ(o.GetTransientID(), 0u);
  EXPECT_TRUE(o.GetTransientText().IsEmpty());
  EXPECT_EQ(boss.preDirties, 0);
}

TEST(DocPreflightOptionsTest, DocumentFieldsRoundTrip) {
  // The document-field form holds preflight off, profile name, layers, pasteboard and non-printing.
  FakeBoss a;
  DocPreflightOptions from(&a);
  from.SetPreflightOff(kTrue);
  from.SetProfileName(QRString(u"Ads"));
  from.SetScope(0);
  from.SetOptionNp(kTrue);
  MemoryWriteStream w;
  from.ReadWriteDocumentFields(&w);
  EXPECT_EQ(w.GetBytes(), (std::vector<uint8>{0x01, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 'A', 0x00, 'd', 0x00, 's',
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}));
  FakeBoss b;
  DocPreflightOptions to(&b);
  MemoryReadStream r(w.GetBytes());
  to.ReadWriteDocumentFields(&r);
  ASSERT_TRUE(r.IsOk()) << r.GetFailureMessage();
  EXPECT_EQ(to.IsPreflightOff(), kTrue);
  EXPECT_EQ(to.GetProfileName().Units(), u"Ads");
  EXPECT_EQ(to.GetScope(), 0);
  EXPECT_EQ(to.GetOptionPB(), kFalse);
  EXPECT_EQ(to.GetOptionNp(), kTrue);
}

// Counts the before-images a database hands to its change recorder.
class CountingRecorder final : public IDBChangeRecorder {
 public:
  int images = 0;
  void RecordBeforeImage(IDataBase*, UID, ImplementationID, std::vector<uint8>) override { ++images; }
  void RecordCreate(IDataBase*, UID) override {}
  void RecordDelete(IDataBase*, UID, IDataBase::Snapshot) override {}
};

constexpr ClassID kDocOptionsTestBoss{9080101};
constexpr ClassID kSessionOptionsTestBoss{9080102};

TEST(DocPreflightOptionsDataBaseTest, ChangesMarkTheDatabaseWithTheMonitorOff) {
  // In a database, a change of document options marks the database modified without handing a
  // before-image to its change recorder; a change of session options does hand one over.
  enginetest::EngineTestSession session(
      {{kDocOptionsTestBoss, "kDocOptionsTestBoss", kPreflightOptionsIID, kDocPreflightOptionsImpl},
       {kSessionOptionsTestBoss, "kSessionOptionsTestBoss", kPreflightOptionsIID, kPreflightOptionsImpl}});
  ASSERT_EQ(session.problem(), "");
  std::unique_ptr<hostdb::DataBase> db = hostdb::DataBase::Create(kWorkspaceBoss, "options test");
  ASSERT_TRUE(db);
  InterfacePtr<IPreflightOptions> doc(
      static_cast<IPreflightOptions*>(CreateObject(db.get(), kDocOptionsTestBoss, kPreflightOptionsIID)));
  InterfacePtr<IPreflightOptions> ws(
      static_cast<IPreflightOptions*>(CreateObject(db.get(), kSessionOptionsTestBoss, kPreflightOptionsIID)));
  ASSERT_TRUE(doc && ws);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "engine-doc-options-test.qdb";
  ASSERT_EQ(db->SaveToFile(QLFile(file)), kSuccess) << db->GetLastErrorMessage();
  std::filesystem::remove(file);
  ASSERT_FALSE(db->IsModified());

  CountingRecorder recorder;
  db->SetChangeRecorder(&recorder);
  doc->SetScope(0);
  EXPECT_TRUE(db->IsModified());
  EXPECT_EQ(recorder.images, 0);
  EXPECT_EQ(db->GetChangeRecorder(), &recorder);
  ws->SetScope(0);
  EXPECT_EQ(recorder.images, 1);
  db->SetChangeRecorder(nullptr);

  // Bringing back an image whose page scope is 1 gives scope 0 with the range text kept.
  doc->SetTransientID(1);
  doc->SetTransientText(QRString(u"2-3"));
  const UID uid = GetUID(doc);
  const std::vector<uint8> image = db->CaptureImage(uid, kDocPreflightOptionsImpl);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image[0], 1);
  db->RestoreImage(uid, kDocPreflightOptionsImpl, image);
  EXPECT_EQ(doc->GetTransientID(), 0u);
  EXPECT_EQ(doc->GetTransientText().Units(), u"2-3");
  EXPECT_FALSE(db->IsInTransaction());
}

}  // namespace
