// A session, a scratch folder and a document-like database for the link tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "database/DataBase.h"
#include "host/IDocLinkManager.h"
#include "host/IDocLinkQuery.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "kernel/Kernel.h"
#include "link/LinkIDs.h"
#include "link/LinkModel.h"

namespace linktest {

// A root class of its own that carries the document's link interfaces, so that the tests do not
// depend on the document area.
constexpr ClassID kTestDocBoss{990001};

// Gives each link test a live session, a scratch folder and a database whose root carries the link
// query and manager interfaces. SetUp builds these in that order and TearDown drops the database
// before the folder. Tests write files with MakeFile, describe them with FileSpec, turn the spec
// into a link with Make, then read the result through Get and ResourceOf, all on the same
// database.
class LinkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    // SetUp runs before every test, so an earlier test in the same process may already have
    // defined the class.
    if (!hostkernel::IsClassDefined(kTestDocBoss)) {
      hostkernel::DefinitionSet set;
      set.source = "link tests";
      set.classes.push_back({kTestDocBoss,
                             "kTestDocBoss",
                             {},
                             {{IDocLinkQuery::kDefaultIID, hostlink::kDocLinkQueryImpl},
                              {IDocLinkManager::kDefaultIID, hostlink::kDocLinkManagerImpl}}});
      hostkernel::Status st = hostkernel::ApplyDefinitions(std::move(set));
      ASSERT_TRUE(st.ok()) << st.message;
    }
    std::random_device rd;
    // The random suffix keeps test processes running at once out of each other's folders.
    fRoot = std::filesystem::temp_directory_path() / ("quill-link-" + std::to_string(rd()));
    std::filesystem::create_directories(fRoot / "doc");
    fDB = hostdb::DataBase::Create(kTestDocBoss, "test.qdoc");
    ASSERT_TRUE(fDB);
    // Places the database beside the files MakeFile writes, so a spec path such as "a.png" leads
    // to doc/a.png.
    fDB->SetSysFile(QLFile(fRoot / "doc" / "test.qdoc"));
  }
  void TearDown() override {
    fDB.reset();
    std::error_code ec;
    // With an error code the removal does not throw, so a leftover folder does not fail the test.
    std::filesystem::remove_all(fRoot, ec);
  }

  // Writes `bytes` to `relative` below the document folder and sets its modification time.
  std::filesystem::path MakeFile(const std::string& relative, const std::string& bytes,
                                 int64 time = 1700000000) {
    std::filesystem::path p = fRoot / "doc" / relative;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement; a later flush would overwrite the
    // time set next.
    std::ofstream(p, std::ios::binary) << bytes;
    SetTime(p, time);
    return p;
  }
  // Sets the modification time to whole seconds since 1970 UTC.
  static void SetTime(const std::filesystem::path& p, int64 seconds) {
    struct timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
  }

  static hostlink::LinkSpec FileSpec(std::string path, std::optional<int64> time = std::nullopt,
                                     std::optional<int64> size = std::nullopt) {
    hostlink::LinkSpec s;
    s.kind = hostlink::LinkKind::kFile;
    s.path = std::move(path);
    s.recordedTime = time;
    s.recordedSize = size;
    return s;
  }

  // A failed creation is reported without stopping the test, since ASSERT cannot be used in a
  // function that returns a value.
  UID Make(const hostlink::LinkSpec& spec, UID item = UID(500)) {
    hostlink::CreateResult r = hostlink::CreateLink(fDB.get(), item, spec, "links[0]");
    EXPECT_TRUE(r.ok()) << r.message;
    return r.link;
  }

  template <class I>
  InterfacePtr<I> Get(UID uid) {
    return InterfacePtr<I>(static_cast<I*>(fDB->Instantiate(uid, I::kDefaultIID)));
  }
  InterfacePtr<ILinkResource> ResourceOf(UID link) {
    return Get<ILinkResource>(Get<ILink>(link)->GetResourceUID());
  }

  hostkernel::ScopedSession fSession;
  std::filesystem::path fRoot;
  std::unique_ptr<hostdb::DataBase> fDB;
};

}  // namespace linktest
