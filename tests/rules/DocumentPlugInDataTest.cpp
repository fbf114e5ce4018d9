// The plug-in's data in a document, read with the built module as quill reads it: the example opens,
// and each way of damaging its embedded profile or its options refuses the document with the place,
// the offset and the object, instead of a profile that silently checks nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "host/Binder.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kExample = fs::path(QUILL_SOURCE_DIR) / "examples" / "brochure-pages.qdoc";

// Each word is written low byte first, and the tail follows as it is, without padding: Words({1,
// 29}, {0xAA, 0xBB}) gives the ten bytes 01 00 00 00 1D 00 00 00 AA BB.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words, std::vector<uint8_t> tail = {}) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(w >> (8 * k)));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// The stream of implementation `impl` of the plug-in object `uid`, or of the workspace's add-ins when
// `uid` is 0.
Json& Stream(Json& doc, uint32_t uid, uint32_t impl) {
  Json* list = nullptr;
  if (uid == 0) {
    for (Json& a : doc["addIns"])
      if (a.value("object", "") == "workspace") list = &a["implementations"];
  } else {
    for (Json& o : doc["pluginObjects"])
      if (o["uid"] == uid) list = &o["implementations"];
  }
  // The result is a reference into `doc`, so assigning to it replaces the Base64 text in that
  // document and nowhere else.
  for (Json& i : *list)
    if (i["id"] == impl) return i["data"];
  throw std::runtime_error("no such stream in the example");
}

// A failed decode is recorded as a test failure but does not stop the caller.
std::vector<uint8_t> Bytes(const Json& data) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(qdoc::DecodeBase64(data.get<std::string>(), &out));
  return out;
}

class DocumentPlugInDataTest : public testing::Test {
 protected:
  // The plug-in has to be loaded between the start of the session and FinishStartup, which is why
  // fSession leaves startup open.
  void SetUp() override {
    ZIBTesting::Reset();
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    const hostkernel::LoadResult loaded =
        hostkernel::LoadPlugIn(fs::path(QUILL_PLUGIN_DIR) / "libpreflight.so");
    ASSERT_TRUE(loaded.status.ok()) << loaded.status.message;
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    // The process ID keeps test processes that run at the same time out of each other's directory.
    fDir = fs::temp_directory_path() / ("quill-plugin-data-" + std::to_string(::getpid()));
    fs::create_directories(fDir);
    std::ifstream in(kExample);
    fExample = Json::parse(in);
  }
  // Documents are closed before the directory holding their file is deleted.
  void TearDown() override {
    hostdoc::CloseAllDocuments();
    fs::remove_all(fDir);
  }
  // Writes `doc` to a file, opens it and returns the status of opening; a document that did open
  // is closed again, so only the status outlives the call.
  hostdoc::DocStatus Open(const Json& doc) {
    const fs::path f = fDir / "damaged.qdoc";
    // The stream is a temporary that ends with this statement, so the text is flushed and the file
    // closed before OpenDocument reads it.
    std::ofstream(f) << doc.dump();
    IDocument* raw = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(f), hostdoc::OpenMode::kNormal, &raw);
    InterfacePtr<IDocument> opened(raw);
    if (raw) (void)hostdoc::CloseDocument(raw);
    return st;
  }

  // Built with the fixture, before SetUp checks its status, and destroyed after TearDown has
  // closed the documents.
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  fs::path fDir;
  Json fExample;
};

TEST_F(DocumentPlugInDataTest, TheExampleOpensWithItsPlugInData) {
  // With the plug-in loaded nothing of the example is unknown.
  hostdoc::DocStatus st = Open(fExample);
  EXPECT_TRUE(st.ok()) << st.message;
  EXPECT_TRUE(st.warnings.empty());
}

TEST_F(DocumentPlugInDataTest, DamagedStreamsRefuseTheDocument) {
  // The profile is object 29 (its name and its rule list), the rules 30 to 33 (identity and data),
  // and the workspace carries the profile list and the document options.
  const std::vector<uint8_t> rules = Bytes(Stream(fExample, 29, 80412));
  const std::vector<uint8_t> profile = Bytes(Stream(fExample, 29, 80411));
  const std::vector<uint8_t> rule = Bytes(Stream(fExample, 30, 80408));
  const std::vector<uint8_t> options = Bytes(Stream(fExample, 0, 80570));
  // Expected messages begin with the path of the file that Open writes, so this must use the same
  // file name.
  const std::string at = (fDir / "damaged.qdoc").string() + ": ";
  // `uid` and `impl` select the stream as in Stream(), `bytes` replaces it whole, and `message` is
  // the expected text after the path.
  struct Case {
    const char* what;
    uint32_t uid, impl;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  // The owner's UID is the last four bytes of the rule's stream; only these change, to 31, which
  // is itself a rule and so of the wrong class for an owner.
  std::vector<uint8_t> ownedByRule = rule;
  const std::vector<uint8_t> rule31 = Words({31});
  std::copy(rule31.begin(), rule31.end(), ownedByRule.end() - 4);
  // Only the first byte changes, yet the expected offset is the full length of the stream: the
  // scope is reported after all the options have been read.
  std::vector<uint8_t> unknownScope = options;
  unknownScope[0] = 9;
  // The sizes follow from the streams. Behind the rule count stand four UIDs, hence 16 bytes left,
  // while 100000000 UIDs would need 400000000. The profile cut to 10 bytes has used 5 for flags
  // and count, leaving 5 of the 28 that 14 two-byte units need. A UID of the wrong class is
  // reported at the offset after it (8), one that names no object at the offset before it (4).
  const Case cases[] = {
      {"a rule list of a huge count", 29, 80412, Words({100000000}, {rules.begin() + 4, rules.end()}),
       "/pluginObjects/0/implementations/1/data: offset 4: count 100000000 of rules of a profile needs 400000000 "
       "bytes, 16 left (class 80404, UID 29, implementation 80412)"},
      {"a rule list of a negative count", 29, 80412, Words({uint32_t(-5)}, {rules.begin() + 4, rules.end()}),
       "/pluginObjects/0/implementations/1/data: offset 4: negative count -5 of rules of a profile (class 80404, "
       "UID 29, implementation 80412)"},
      {"a rule list naming an ink", 29, 80412, Words({1, 3}),
       "/pluginObjects/0/implementations/1/data: offset 8: UID 3 among the rules of a profile names an object of "
       "class 3598, which is not one of them (class 80404, UID 29, implementation 80412)"},
      {"a rule list naming nothing", 29, 80412, Words({1, 9999}),
       "/pluginObjects/0/implementations/1/data: offset 4: UID 9999 names no object (class 80404, UID 29, "
       "implementation 80412)"},
      {"a rule owned by another rule", 30, 80408, ownedByRule,
       "/pluginObjects/1/implementations/0/data: offset 196: UID 31 among the owners of a rule names an object of "
       "class 80493, which is not one of them (class 80492, UID 30, implementation 80408)"},
      {"a profile cut short", 29, 80411, {profile.begin(), profile.begin() + 10},
       "/pluginObjects/0/implementations/0/data: offset 5: count 14 of QRString units needs 28 bytes, 5 left "
       "(class 80404, UID 29, implementation 80411)"},
      {"a profile list of a wrong count", 0, 80423, Words({7, 29}),
       "/addIns/0/implementations/1/data: offset 4: count 7 of profiles of a profile list needs 28 bytes, 4 left "
       "(class 3587, UID 2, implementation 80423)"},
      {"a profile list with bytes left over", 0, 80423, Words({1, 29}, {0xAA, 0xBB}),
       "/addIns/0/implementations/1/data: offset 8: expected the end of the data, found 2 more bytes (class 3587, "
       "UID 2, implementation 80423)"},
      {"options of an unknown page scope", 0, 80570, unknownScope,
       "/addIns/0/implementations/0/data: offset " + std::to_string(options.size()) +
           ": page scope 9 is not known (0 to 1) (class 3587, UID 2, implementation 80570)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps the damage of one from reaching the next.
    Json damaged = fExample;
    Stream(damaged, c.uid, c.impl) = qdoc::EncodeBase64(c.bytes);
    hostdoc::DocStatus st = Open(damaged);
    EXPECT_EQ(st.code, kCorruptDataError);
    // The whole message is compared, so a change to its wording, or to the order of objects or
    // implementations in the example, shows up here.
    EXPECT_EQ(st.message, at + c.message);
  }
}

}  // namespace
