// A session and document-like databases for the font tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "database/DataBase.h"
#include "font/FontIDs.h"
#include "font/FontModel.h"
#include "host/IDocFontList.h"
#include "host/IDocFontUsage.h"
#include "host/IFontFamily.h"
#include "host/IMissingFontList.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace fonttest {

// A root class of its own with the document's font interfaces (and the workspace's font list), so
// that the tests do not depend on the document area.
constexpr ClassID kTestFontDocBoss{990101};

class FontFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    if (!hostkernel::IsClassDefined(kTestFontDocBoss)) {
      hostkernel::DefinitionSet set;
      set.source = "font tests";
      set.classes.push_back({kTestFontDocBoss,
                             "kTestFontDocBoss",
                             {},
                             {{IDocFontUsage::kDefaultIID, hostfont::kDocFontUsageImpl},
                              {IMissingFontList::kDefaultIID, hostfont::kMissingFontListImpl},
                              {IDocFontList::kDefaultIID, hostfont::kDocFontListImpl}}});
      hostkernel::Status st = hostkernel::ApplyDefinitions(std::move(set));
      ASSERT_TRUE(st.ok()) << st.message;
    }
  }
  void TearDown() override {
    for (auto& db : fDBs) hostfont::ForgetDocumentFonts(db.get());
    fDBs.clear();
  }

  IDataBase* NewDocument(const std::vector<hostfont::DocumentFontSpec>& fonts) {
    fDBs.push_back(hostdb::DataBase::Create(kTestFontDocBoss, "fonts.qdoc"));
    IDataBase* db = fDBs.back().get();
    hostfont::FontResult r = hostfont::CreateDocumentFonts(db, fonts, "fonts");
    EXPECT_TRUE(r.ok()) << r.message;
    return db;
  }

  template <class I>
  static InterfacePtr<I> Root(IDataBase* db) {
    return InterfacePtr<I>(static_cast<I*>(db->Instantiate(db->GetRootUID(), I::kDefaultIID)));
  }
  template <class I>
  static InterfacePtr<I> At(IDataBase* db, UID uid) {
    return InterfacePtr<I>(static_cast<I*>(db->Instantiate(uid, I::kDefaultIID)));
  }

  hostkernel::ScopedSession fSession;
  std::vector<std::unique_ptr<hostdb::DataBase>> fDBs;
};

}  // namespace fonttest
