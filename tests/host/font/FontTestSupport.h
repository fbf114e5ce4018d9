// A session and document-like databases for the font tests, the real font files they read (those
// tools/setup-deps installs; the tests' fontconfig file, tests/support/fonts.conf, shows only them),
// and a scratch folder for damaged copies.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

namespace fs = std::filesystem;

inline const fs::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const fs::path kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const fs::path kNimbusSansOTF = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
inline const fs::path kNimbusSansPFB = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
inline const fs::path kNimbusSansT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
inline const fs::path kTerminusOTB = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
inline const fs::path kInterVariable = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

// A folder of its own under the system's temporary folder, removed at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : fPath(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(fPath);
    fs::create_directories(fPath);
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(fPath, ec);
  }
  const fs::path& Path() const { return fPath; }
  // A copy of the first `bytes` bytes of `from` (all of it for SIZE_MAX) named `name`.
  fs::path CopyOf(const fs::path& from, const std::string& name, size_t bytes = SIZE_MAX) const {
    std::ifstream in(from, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), {});
    if (bytes < data.size()) data.resize(bytes);
    return Write(name, data);
  }
  fs::path Write(const std::string& name, const std::vector<char>& data) const {
    fs::path p = fPath / name;
    std::ofstream out(p, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    return p;
  }

 private:
  fs::path fPath;
};

// A copy of DejaVu Sans that names itself `family` (as many characters as "DejaVu Sans"), cut to
// `bytes` bytes.
inline fs::path RenamedCopy(const ScratchFolder& folder, const std::string& file, const std::string& family,
                            size_t bytes = SIZE_MAX) {
  std::ifstream in(kDejaVuSans, std::ios::binary);
  std::vector<char> data((std::istreambuf_iterator<char>(in)), {});
  auto replace = [&](const std::string& from, const std::string& to, bool utf16) {
    std::string f, t;
    for (size_t i = 0; i < from.size(); ++i) {
      if (utf16) f += '\0', t += '\0';
      f += from[i], t += to[i];
    }
    for (auto it = std::search(data.begin(), data.end(), f.begin(), f.end()); it != data.end();
         it = std::search(it + 1, data.end(), f.begin(), f.end()))
      std::copy(t.begin(), t.end(), it);
  };
  std::string squeezed = family;
  squeezed.erase(std::remove(squeezed.begin(), squeezed.end(), ' '), squeezed.end());
  for (bool utf16 : {false, true}) {
    replace("DejaVu Sans", family, utf16);
    replace("DejaVuSans", squeezed, utf16);
  }
  if (bytes < data.size()) data.resize(bytes);
  return folder.Write(file, data);
}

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
