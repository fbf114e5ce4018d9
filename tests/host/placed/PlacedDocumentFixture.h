// A session and a scratch folder holding copies of the example placed files and a document that
// places them, for the tests of the placed-content interfaces (the copies may be replaced or removed
// without touching the examples).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"
#include "placed/PlacedFacts.h"

namespace placedtest {

inline const std::filesystem::path kExamples =
    std::filesystem::path(QUILL_SOURCE_DIR) / "examples" / "placed";

// Graphic frames at 100 x 50 points, each with one placed item named `name`.
inline std::string Placed(const std::string& kind, const std::string& name, const std::string& link,
                          const std::string& bounds = "[0, 0, 100, 50]") {
  return "{ \"kind\": \"graphicFrame\", \"bounds\": " + bounds + ", \"children\": [ { \"kind\": \"" + kind +
         "\", \"name\": \"" + name + "\", \"bounds\": " + bounds + ", \"link\": \"" + link + "\" } ] }";
}

class PlacedDocumentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    hostplaced::PlacedFileCache::Shared().Clear();
    std::random_device rd;
    fDir = std::filesystem::temp_directory_path() / ("quill-placed-doc-" + std::to_string(rd()));
    std::filesystem::create_directories(fDir);
    for (const char* f : {"plate-cmyk.tif", "photo-72ppi.jpg", "spot-layers.pdf", "logo-opi.eps"})
      std::filesystem::copy_file(kExamples / f, fDir / f);
  }
  void TearDown() override {
    fDoc.reset();
    hostdoc::CloseAllDocuments();
    std::error_code ec;
    std::filesystem::remove_all(fDir, ec);
  }

  // Writes the document (its items and links given as JSON text) and opens it.
  void Open(const std::string& items, const std::string& links, const std::string& extra = "") {
    const std::filesystem::path file = fDir / "placed.qdoc";
    std::ofstream(file) << "{ \"format\": \"quill-document\", \"version\": 1, " << extra
                        << " \"spreads\": [ { \"pages\": [ {} ], \"items\": [ " << items
                        << " ] } ], \"links\": [ " << links << " ] }";
    IDocument* doc = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &doc);
    ASSERT_TRUE(st.ok()) << st.message;
    fDoc = InterfacePtr<IDocument>(doc);
    fDB = fDoc->GetDocDataBase();
  }

  // The placed item of that name.
  UID Item(const std::string& name) {
    for (UID uid : fDB->GetAllUIDs()) {
      auto* d = hostdoc::PeekData<hostdoc::ItemData>(fDB, uid, hostdoc::kItemDataIID);
      if (d && d->Read().name == name) return uid;
    }
    ADD_FAILURE() << "no item " << name;
    return kInvalidUID;
  }

  template <class I>
  InterfacePtr<I> On(const std::string& name) {
    return InterfacePtr<I>(static_cast<I*>(fDB->Instantiate(Item(name), I::kDefaultIID)));
  }

  hostkernel::ScopedSession fSession;
  std::filesystem::path fDir;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
};

}  // namespace placedtest
