// The database file: saving and loading every value kind, the checks that refuse truncated and
// corrupt files with the offset and the fault, and saves that fail without touching the old file.
#include "database/DataBaseFile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/crc.hpp>
#include <fstream>
#include <functional>
#include <random>

#include "DataBaseTestSupport.h"
#include "database/DataBaseManager.h"

namespace dbtest {
namespace {

namespace fs = std::filesystem;

std::vector<uint8> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::vector<uint8>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class DataBaseFileTest : public DataBaseTest {
 protected:
  void SetUp() override {
    DataBaseTest::SetUp();
    dir = fs::temp_directory_path() / ("dbfiletest-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The files in `dir`, to see that no temporary file is left behind.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A database with only its root, holding 7, true, 0.5, "hi" and no reference: an 84-byte file.
  std::vector<uint8> SmallFile() {
    auto db = NewDataBase();
    SetRecord(db.get(), db->GetRootUID(), {7, kTrue, 0.5, "hi", kInvalidUID});
    const fs::path p = dir / "small.qldb";
    EXPECT_EQ(db->SaveToFile(QLFile(p)), kSuccess) << db->GetLastErrorMessage();
    return ReadFile(p);
  }

  hostdb::DBStatus LoadBytes(const std::vector<uint8>& bytes) {
    const fs::path p = dir / "bad.qldb";
    WriteFile(p, bytes);
    hostdb::DBStatus status;
    auto db = hostdb::DataBase::Load(QLFile(p), &status);
    EXPECT_EQ(db == nullptr, !status.ok());
    return status;
  }

  fs::path dir;
};

TEST_F(DataBaseFileTest, EveryValueKindAndEveryReferenceSurvivesSaveAndLoad) {
  // Records with each value kind, references and a UID list come back from the file as they were;
  // the loaded database is unmodified, knows its file and goes on with fresh UIDs.
  auto db = NewDataBase("round trip");
  const UID a = db->NewUID(kTestRecordBoss);
  const UID gone = db->NewUID(kTestRecordBoss);
  const UID b = db->NewUID(kTestRecordBoss);
  db->DeleteUID(gone);
  const ITestRecord::Values rootValues{-2147483647 - 1, kTrue, -0.0, "", b};
  const ITestRecord::Values aValues{123456, kFalse, 1e300, "text with \xC3\xA9 and \0 byte", a};
  const ITestRecord::Values bValues{0, kTrue, 3.141592653589793, std::string(1000, 'x'), db->GetRootUID()};
  SetRecord(db.get(), db->GetRootUID(), rootValues);
  SetRecord(db.get(), a, aValues);
  SetRecord(db.get(), b, bValues);
  UIDList list;
  list.Append(b);
  list.Append(db->GetRootUID());
  InterfacePtr<ITestList>(static_cast<ITestList*>(db->Instantiate(a, ITestList::kDefaultIID)))->Set(list);
  QRString key("kDefaultProfileName", QRString::TranslateDuringCall::kNo);
  const WideString wide(u"TRVO_BleedSlug \u00e9\U0001F600");
  InterfacePtr<ITestStrings>(static_cast<ITestStrings*>(db->Instantiate(b, ITestStrings::kDefaultIID)))->Set(key, wide);
  const QLFile file(dir / "round.qldb");
  ASSERT_EQ(db->SaveToFile(file), kSuccess) << db->GetLastErrorMessage();
  EXPECT_FALSE(db->IsModified());
  EXPECT_EQ(db->GetSysFile(), file);
  EXPECT_EQ(Files(), std::vector<std::string>{"round.qldb"});

  hostdb::DBStatus status;
  auto loaded = hostdb::DataBase::Load(file, &status);
  ASSERT_TRUE(loaded) << status.message;
  EXPECT_FALSE(loaded->IsModified());
  EXPECT_EQ(loaded->GetSysFile(), file);
  EXPECT_EQ(loaded->GetName(), "round");
  EXPECT_EQ(loaded->GetRootUID(), UID(1));
  EXPECT_EQ(loaded->GetRootClass(), kTestRootBoss);
  EXPECT_EQ(loaded->GetAllUIDs(), (std::vector<UID>{UID(1), UID(2), UID(4)}));
  EXPECT_EQ(loaded->GetClass(a), kTestRecordBoss);
  EXPECT_EQ(RecordOf(loaded.get(), loaded->GetRootUID()), rootValues);
  EXPECT_EQ(RecordOf(loaded.get(), a), aValues);
  EXPECT_EQ(RecordOf(loaded.get(), b), bValues);
  InterfacePtr<ITestList> l(static_cast<ITestList*>(loaded->Instantiate(a, ITestList::kDefaultIID)));
  EXPECT_EQ(l->Get().UIDs(), (std::vector<UID>{UID(4), UID(1)}));
  InterfacePtr<ITestStrings> strings(static_cast<ITestStrings*>(loaded->Instantiate(b, ITestStrings::kDefaultIID)));
  EXPECT_EQ(strings->GetText().GetUTF8String(), "kDefaultProfileName");
  EXPECT_TRUE(strings->GetText().IsTranslatable());
  EXPECT_FALSE(strings->GetText().HasTranslated());
  EXPECT_EQ(strings->GetWide(), wide);
  InterfacePtr<ITestStrings> never(static_cast<ITestStrings*>(loaded->Instantiate(a, ITestStrings::kDefaultIID)));
  EXPECT_TRUE(never->GetText().IsNull());
  EXPECT_EQ(loaded->NewUID(kTestRecordBoss), UID(5));
}

TEST_F(DataBaseFileTest, TheFileLayoutIsFixed) {
  // Magic, version, body length and checksum, then root, next UID and the objects, little-endian.
  const std::vector<uint8> bytes = SmallFile();
  ASSERT_EQ(bytes.size(), 84u);
  const std::vector<uint8> head(bytes.begin(), bytes.begin() + 20);
  EXPECT_EQ(head, (std::vector<uint8>{'Q', 'L', 'D', 'B', 0x0D, 0x0A, 0x1A, 0x0A, 1, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0}));
  const std::vector<uint8> body(bytes.begin() + 24, bytes.begin() + 60);
  EXPECT_EQ(body, (std::vector<uint8>{1,    0,    0, 0,     // root UID
                                      0x22, 0x16, 1, 0,     // root class 71202 (0x11622)
                                      2,    0,    0, 0,     // next UID
                                      1,    0,    0, 0,     // one object
                                      1,    0,    0, 0,     // UID 1
                                      0x22, 0x16, 1, 0,     // of class 71202
                                      1,    0,    0, 0,     // one image
                                      0xBD, 0x15, 1, 0,     // implementation 71101 (0x115BD)
                                      24,   0,    0, 0}));  // of 24 bytes
}

TEST_F(DataBaseFileTest, ATruncatedFileIsRefusedWithTheOffsetAndWhatWasExpected) {
  // Cut at several places, the file is refused before anything is built.
  const std::vector<uint8> bytes = SmallFile();
  ASSERT_EQ(bytes.size(), 84u);
  struct Case {
    size_t cut;
    std::string message;
  };
  const Case cases[] = {
      {0, "offset 0: expected 8 bytes of database file magic, 0 left (not a database file)"},
      {5, "offset 0: expected 8 bytes of database file magic, 5 left (not a database file)"},
      {10, "offset 8: expected 4 bytes of uint32, 2 left"},
      {15, "offset 12: expected 8 bytes of int64, 3 left"},
      {22, "offset 20: expected 4 bytes of uint32, 2 left"},
      {24, "offset 24: expected 60 bytes of body, 0 left (the file is truncated)"},
      {50, "offset 24: expected 60 bytes of body, 26 left (the file is truncated)"},
      {83, "offset 24: expected 60 bytes of body, 59 left (the file is truncated)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    const hostdb::DBStatus status = LoadBytes(std::vector<uint8>(bytes.begin(), bytes.begin() + long(c.cut)));
    EXPECT_EQ(status.code, kCorruptDataError);
    EXPECT_EQ(status.message, (dir / "bad.qldb").string() + ": " + c.message);
  }
}

TEST_F(DataBaseFileTest, ACorruptFileIsRefusedWithTheOffsetAndTheFault) {
  // One flipped byte anywhere is caught: in the header by its meaning, in the body by the checksum.
  const std::vector<uint8> bytes = SmallFile();
  struct Case {
    size_t at;
    std::string message;
  };
  const Case cases[] = {
      {0, "offset 0: expected the database file magic \"QLDB\", found other bytes (not a database file)"},
      {7, "offset 0: expected the database file magic \"QLDB\", found other bytes (not a database file)"},
      {8, "offset 8: expected format version 1, found 254"},
      {12, "offset 24: expected 195 bytes of body, 60 left (the file is truncated)"},
      {24, ""},  // checksum; its value is checked below
      {60, ""},
      {83, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    std::vector<uint8> bad = bytes;
    bad[c.at] ^= 0xFF;
    const hostdb::DBStatus status = LoadBytes(bad);
    EXPECT_EQ(status.code, kCorruptDataError);
    const std::string prefix = (dir / "bad.qldb").string() + ": ";
    if (!c.message.empty()) {
      EXPECT_EQ(status.message, prefix + c.message);
    } else {
      EXPECT_EQ(status.message.substr(0, prefix.size() + 36), prefix + "offset 24: expected body checksum 0x");
      EXPECT_NE(status.message.find("(the file is corrupt)"), std::string::npos) << status.message;
    }
  }
  std::vector<uint8> longer = bytes;
  longer.push_back(0);
  EXPECT_EQ(LoadBytes(longer).message, (dir / "bad.qldb").string() + ": offset 84: expected the end of the file, found 1 more bytes");
}

TEST_F(DataBaseFileTest, AWellFormedFileWithWrongContentsIsRefused) {
  // Behind a correct checksum the contents are checked too: UIDs, classes, implementations, images.
  // 7, true, 0.5, "hi", no reference: 24 bytes, the reference at offset 80 of the file.
  const std::vector<uint8> image = {7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 2, 0, 0, 0, 'h', 'i', 0, 0, 0, 0};
  auto object = [&](uint32 uid, ClassID cls, std::vector<std::pair<ImplementationID, std::vector<uint8>>> images) {
    return hostdb::StoredObject{UID(uid), cls, std::move(images), {}};
  };
  struct Case {
    const char* what;
    hostdb::StoredDataBase db;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no root", {UID(0), kTestRootBoss, 2, {}}, "offset 24: expected a root UID, found 0"},
      {"next UID", {UID(1), kTestRootBoss, 1, {}}, "offset 32: expected a next UID above the root UID 1, found 1"},
      {"root missing", {UID(1), kTestRootBoss, 3, {object(2, kTestRecordBoss, {})}},
       "offset 24: the root UID 1 has no object"},
      {"root class", {UID(1), kTestRootBoss, 3, {object(1, kTestRecordBoss, {})}},
       "offset 40: expected the root UID 1 to be of class 71202, found class 71201"},
      {"order", {UID(1), kTestRootBoss, 5, {object(1, kTestRootBoss, {}), object(3, kTestRecordBoss, {}), object(2, kTestRecordBoss, {})}},
       "offset 64: expected a UID above 3, found 2"},
      {"beyond next", {UID(1), kTestRootBoss, 3, {object(1, kTestRootBoss, {}), object(4, kTestRecordBoss, {})}},
       "offset 52: expected a UID below the next UID 3, found 4"},
      {"undefined class", {UID(1), kTestRootBoss, 3, {object(1, kTestRootBoss, {}), object(2, kUndefinedBoss, {})}},
       "offset 52: UID 2 is of class 71299, which is not defined"},
      {"foreign implementation", {UID(1), kTestRootBoss, 2, {object(1, kTestRootBoss, {{kTestListImpl, {0, 0, 0, 0}}})}},
       "offset 52: implementation 71102 is not a persistent implementation of class 71202 (UID 1)"},
      {"twice", {UID(1), kTestRootBoss, 2, {object(1, kTestRootBoss, {{kTestRecordImpl, image}, {kTestRecordImpl, image}})}},
       "offset 84: implementation 71101 appears twice in UID 1"},
      {"short image", {UID(1), kTestRootBoss, 2, {object(1, kTestRootBoss, {{kTestRecordImpl, std::vector<uint8>(image.begin(), image.end() - 2)}})}},
       "offset 80: expected 4 bytes of UID, 2 left (UID 1, implementation 71101)"},
      {"long image", {UID(1), kTestRootBoss, 2, {object(1, kTestRootBoss, {{kTestRecordImpl, [&] { auto l = image; l.push_back(9); return l; }()}})}},
       "offset 84: expected the end of the image, found 1 more bytes (UID 1, implementation 71101)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const hostdb::DBStatus status = LoadBytes(hostdb::EncodeDataBase(c.db));
    EXPECT_EQ(status.code, kCorruptDataError);
    EXPECT_EQ(status.message, (dir / "bad.qldb").string() + ": " + c.message);
  }
}

TEST_F(DataBaseFileTest, DamagedContentsBehindAValidChecksumAreRefusedCleanly) {
  // Random damage to the body, with the checksum made to fit, never half-loads a database: each
  // file is either loaded whole or refused with a message that names an offset.
  auto db = NewDataBase();
  const UID a = db->NewUID(kTestRecordBoss);
  SetRecord(db.get(), a, {3, kTrue, 1.25, "text", db->GetRootUID()});
  UIDList list;
  list.Append(a);
  InterfacePtr<ITestList>(static_cast<ITestList*>(db->Instantiate(a, ITestList::kDefaultIID)))->Set(list);
  ASSERT_EQ(db->SaveToFile(QLFile(dir / "seed.qldb")), kSuccess);
  const std::vector<uint8> seed = ReadFile(dir / "seed.qldb");
  std::mt19937 random(12345);
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8> bytes = seed;
    const int changes = 1 + int(random() % 3);
    for (int c = 0; c < changes; ++c) {
      const size_t at = hostdb::kDataBaseHeaderSize + random() % (bytes.size() - hostdb::kDataBaseHeaderSize);
      bytes[at] = uint8(random());
    }
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data() + hostdb::kDataBaseHeaderSize, bytes.size() - hostdb::kDataBaseHeaderSize);
    const uint32 sum = crc.checksum();
    for (int i = 0; i < 4; ++i) bytes[20 + size_t(i)] = uint8(sum >> (8 * i));
    const hostdb::DBStatus status = LoadBytes(bytes);
    if (status.ok()) continue;
    ++refused;
    EXPECT_EQ(status.code, kCorruptDataError);
    EXPECT_EQ(status.message.rfind((dir / "bad.qldb").string() + ": offset ", 0), 0u) << status.message;
  }
  EXPECT_GT(refused, 0);
}

TEST_F(DataBaseFileTest, AMissingFileIsNotFound) {
  // Opening a file that is not there says so.
  hostdb::DBStatus status;
  EXPECT_FALSE(hostdb::DataBase::Load(QLFile(dir / "none.qldb"), &status));
  EXPECT_EQ(status.code, kFileNotFoundError);
  EXPECT_EQ(status.message, (dir / "none.qldb").string() + ": no such file");
}

TEST_F(DataBaseFileTest, OnlyARegularFileIsReadAndAFailureSaysWhy) {
  // A folder, a FIFO without a writer and a device are refused with their kind, never opened (the
  // alarm ends a test that would block on the FIFO or read /dev/zero without end); a missing file
  // is not found; a name with control characters is shown escaped.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    ErrorCode code;
    const char* reason;
  };
  const Case cases[] = {
      {"folder.qldb", [](const fs::path& p) { fs::create_directory(p); }, kFileReadError, "is a directory"},
      {"fifo.qldb", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, kFileReadError,
       "is a FIFO"},
      {"zero.qldb", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, kFileReadError,
       "is a character device"},
      {"missing.qldb", [](const fs::path&) {}, kFileNotFoundError, "no such file"},
      {"dangling.qldb", [](const fs::path& p) { fs::create_symlink("nowhere", p); }, kFileNotFoundError,
       "no such file"},
  };
  ::alarm(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = dir / c.name;
    c.make(p);
    hostdb::DBStatus status;
    EXPECT_FALSE(hostdb::DataBase::Load(QLFile(p), &status));
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(status.message, p.string() + ": " + c.reason);
  }
  ::alarm(0);
  hostdb::DBStatus status;
  EXPECT_FALSE(hostdb::DataBase::Load(QLFile(dir / (std::string(300, 'n') + ".qldb")), &status));
  EXPECT_EQ(status.code, kFileReadError);
  EXPECT_NE(status.message.find(": the name is too long"), std::string::npos) << status.message;
  const fs::path control = dir / "bad\x1b[2J\n.qldb";
  WriteFile(control, {'x'});
  EXPECT_FALSE(hostdb::DataBase::Load(QLFile(control), &status));
  EXPECT_EQ(status.message.rfind(dir.string() + "/bad\\e[2J\\n.qldb: offset 0: ", 0), 0u) << status.message;
}

TEST_F(DataBaseFileTest, TheHeaderIsCheckedBeforeTheRestIsRead) {
  // Files of 8 GiB (holes, so they cost no disk): one that is not a database is refused by its
  // magic, one with a database header by the size limit, both without reading the rest (a whole read
  // would run out of memory).
  const std::vector<uint8> small = SmallFile();
  const std::vector<uint8> header(small.begin(), small.begin() + long(hostdb::kDataBaseHeaderSize));
  auto sparse = [&](const char* name, std::vector<uint8> head, uint64 size) {
    const fs::path p = dir / name;
    WriteFile(p, head);
    fs::resize_file(p, size);
    hostdb::DBStatus status;
    EXPECT_FALSE(hostdb::DataBase::Load(QLFile(p), &status));
    return status;
  };
  const uint64 big = uint64(8) << 30;
  hostdb::DBStatus s = sparse("text.qldb", {'h', 'e', 'l', 'l', 'o'}, big);
  EXPECT_EQ(s.code, kCorruptDataError);
  EXPECT_EQ(s.message, (dir / "text.qldb").string() +
                           ": offset 0: expected the database file magic \"QLDB\", found other bytes (not a database file)");
  s = sparse("huge.qldb", header, big);
  EXPECT_EQ(s.code, kFileReadError);
  EXPECT_EQ(s.message, (dir / "huge.qldb").string() + ": larger than the 256 MiB limit");
}

TEST_F(DataBaseFileTest, AFailedSaveLeavesTheOldFileAndNoTemporary) {
  // A save into a missing folder fails with a message; a save that runs out of room half-way leaves
  // the old file byte for byte and removes its temporary file.
  auto db = NewDataBase();
  EXPECT_EQ(db->SaveToFile(QLFile(dir / "missing" / "x.qldb")), kFileWriteError);
  EXPECT_NE(db->GetLastErrorMessage().find((dir / "missing" / "x.qldb").string() + ": cannot create a temporary file in "),
            std::string::npos)
      << db->GetLastErrorMessage();

  const fs::path target = dir / "keep.qldb";
  const std::vector<uint8> old = SmallFile();
  WriteFile(target, old);
  SetRecord(db.get(), db->GetRootUID(), {1, kTrue, 2.0, std::string(100000, 'y'), kInvalidUID});
  // Files may grow to 4096 bytes only; the writer gets an error instead of the signal.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const ErrorCode code = db->SaveToFile(QLFile(target));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(code, kFileWriteError);
  EXPECT_NE(db->GetLastErrorMessage().find("File too large"), std::string::npos) << db->GetLastErrorMessage();
  EXPECT_EQ(ReadFile(target), old);
  EXPECT_EQ(Files(), (std::vector<std::string>{"keep.qldb", "small.qldb"}));
  EXPECT_TRUE(db->IsModified());
  EXPECT_TRUE(db->GetSysFile().IsEmpty());
}

TEST_F(DataBaseFileTest, ObjectsNeverInstantiatedAreSavedFromTheirStoredBytes) {
  // A database built from stored data saves those bytes unchanged even when nobody read them.
  const std::vector<uint8> first = SmallFile();
  hostdb::StoredDataBase stored;
  ASSERT_TRUE(hostdb::DecodeDataBase(first, "small", &stored).ok());
  auto db = hostdb::DataBase::FromStored(stored, "again");
  ASSERT_EQ(db->SaveToFile(QLFile(dir / "again.qldb")), kSuccess);
  EXPECT_EQ(ReadFile(dir / "again.qldb"), first);
}

TEST_F(DataBaseFileTest, SavesFromTwoProcessesAtOnceNeverLeaveAHalfWrittenFile) {
  // Two processes save different databases over one file as fast as they can while this one reads
  // it: every read finds one of the two whole, and no temporary file is left behind.
  hostdb::StoredDataBase small, large;
  ASSERT_TRUE(hostdb::DecodeDataBase(SmallFile(), "small", &small).ok());
  large = small;
  large.objects[0].images[0].second.resize(200000, 'y');
  const std::vector<uint8> images[] = {hostdb::EncodeDataBase(small), hostdb::EncodeDataBase(large)};
  const fs::path target = dir / "shared.qldb";
  ASSERT_TRUE(hostdb::WriteDataBaseFile(target, small).ok());
  constexpr int kSaves = 150;
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      for (int i = 0; i < kSaves; ++i)
        if (!hostdb::WriteDataBaseFile(target, w == 0 ? small : large).ok()) ::_exit(1);
      ::_exit(0);
    }
  }
  int reads = 0;
  int statuses[2] = {-1, -1};
  // Reaps the writers that ended; true while one runs.
  auto running = [&] {
    bool any = false;
    for (int w = 0; w < 2; ++w) {
      if (statuses[w] != -1) continue;
      int status = 0;
      if (::waitpid(writers[w], &status, WNOHANG) == writers[w])
        statuses[w] = status;
      else
        any = true;
    }
    return any;
  };
  while (running() && reads < 100000) {
    const std::vector<uint8> bytes = ReadFile(target);
    ++reads;
    EXPECT_TRUE(bytes == images[0] || bytes == images[1]) << "read " << reads << ": " << bytes.size() << " bytes";
    hostdb::StoredDataBase decoded;
    EXPECT_TRUE(hostdb::ReadDataBaseFile(target, &decoded).ok());
  }
  for (int w = 0; w < 2; ++w) {
    if (statuses[w] == -1) {
      ASSERT_EQ(::waitpid(writers[w], &statuses[w], 0), writers[w]);
    }
    EXPECT_TRUE(WIFEXITED(statuses[w]) && WEXITSTATUS(statuses[w]) == 0) << statuses[w];
  }
  EXPECT_GT(reads, 0);
  EXPECT_EQ(Files(), (std::vector<std::string>{"shared.qldb", "small.qldb"}));
}

}  // namespace
}  // namespace dbtest
