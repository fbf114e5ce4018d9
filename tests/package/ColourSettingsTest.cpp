// The document's colour settings (IColorSettings, 31748, over its working profiles) as the inventory
// reads them: the colour-profile descriptors of both source profiles, and the colour pass's state.
// Built-in profiles are the host's own; a named profile file is found, or missing.
#include <lcms2.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PackageTestSession.h"
#include "host/CmdUtils.h"
#include "host/IColorProfile.h"
#include "host/IColorSettings.h"
#include "package/IICCProfileDesc.h"
#include "package/PackageIDs.h"
#include "package/PreflightData.h"
#include "placed/ColorSettingsChanges.h"
#include "placed/WorkingProfiles.h"

namespace packagetest {
namespace {

namespace fs = std::filesystem;

// Writes small documents and profile files into a scratch folder, opens the documents, and checks
// what the settings, the profile descriptors and the colour pass each report about the RGB and
// CMYK source profiles. Profiles are named by bare file name, so a file has to lie in the scratch
// folder, next to the document, before a descriptor is asked to find it. One fixture folder serves
// a test from SetUp to TearDown. Descriptors and inventories are obtained anew for each reading,
// while two tests change or delete the working profiles of an open document between readings.
class ColourSettingsTest : public PackageTest {
 protected:
  // The folder name depends on the process id alone, so tests run one after another in a process
  // get the same path and rely on TearDown having emptied it.
  void SetUp() override {
    PackageTest::SetUp();
    fFolder = fs::temp_directory_path() / ("quill-colour-settings-" + std::to_string(::getpid()));
    fs::create_directories(fFolder);
  }
  // The base fixture is torn down first, so the files the test's documents were opened from are
  // still there while it runs. The error_code overload keeps a failed removal from throwing out of
  // the fixture.
  void TearDown() override {
    PackageTest::TearDown();
    std::error_code ec;
    fs::remove_all(fFolder, ec);
  }
  // A one-page document naming the profiles given (nothing: no colorSettings member).
  IDocument* Document(const std::string& rgb, const std::string& cmyk) {
    std::string settings;
    // Either name being given writes both members, the one not given as an empty string; the
    // member is left out only when both are empty.
    if (!rgb.empty() || !cmyk.empty())
      settings = R"(, "colorSettings": {"rgbProfile": ")" + rgb + R"(", "cmykProfile": ")" + cmyk + R"("})";
    const fs::path file = fFolder / "colours.qdoc";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Open reads the file. The file name is fixed: a second call in one test overwrites the first
    // document's file.
    std::ofstream(file) << R"({"format": "quill-document", "version": 1, "name": "Colours")" << settings
                        << R"(, "spreads": [{"pages": [{}]}]})";
    return Open(file);
  }
  // An sRGB profile file written by lcms2.
  fs::path WriteProfile(const std::string& name) {
    const fs::path file = fFolder / name;
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
    // used in a function that returns a path.
    EXPECT_TRUE(cmsSaveProfileToFile(p, file.c_str()));
    cmsCloseProfile(p);
    return file;
  }
  static InterfacePtr<IICCProfileDesc> Desc() {
    return InterfacePtr<IICCProfileDesc>(
        static_cast<IICCProfileDesc*>(CreateObject(kICCProfileDescBoss, kICCProfileDescIID)));
  }
  // The pass is run again on every call, before the state is read, so a call after a command or an
  // undo reports the settings as they then stand.
  static uint32 ColourState(IDocument* doc) {
    InterfacePtr<package::PreflightData> data = package::InventoryOf(doc);
    data->Preflight();
    return data->GetColourState();
  }
  fs::path fFolder;
};

TEST_F(ColourSettingsTest, BuiltInWorkingProfilesAreTheHostsOwn) {
  IDocument* doc = Document("", "");
  InterfacePtr<IColorSettings> settings(
      static_cast<IColorSettings*>(doc->GetDocWorkSpace().Instantiate(kColorSettingsIID)));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->GetProfilePosition(IColorSettings::kRGBSourceProfile), 0);
  EXPECT_EQ(settings->GetProfilePosition(IColorSettings::kCMYKSourceProfile), 1);
  // An index past the two source profiles gives position -1, and position -1 in turn gives a
  // reference with an invalid UID, so a caller can chain the two calls and test only the UID.
  EXPECT_EQ(settings->GetProfilePosition(2), -1);
  EXPECT_FALSE(settings->GetProfileRef(-1).GetUID().IsValid());
  for (uint32 index : {0u, 1u}) {
    InterfacePtr<IICCProfileDesc> d = Desc();
    ASSERT_TRUE(d->Init(index, doc)) << index;
    EXPECT_EQ(d->GetKind(), IICCProfileDesc::kHostProfile) << index;
    EXPECT_FALSE(d->IsFileFound());
    QRString name;
    d->GetName(&name);
    EXPECT_FALSE(name.IsEmpty()) << index;
  }
  EXPECT_EQ(ColourState(doc), package::kColourInOrder);
}

TEST_F(ColourSettingsTest, ANamedProfileFileIsFoundOrMissing) {
  const fs::path rgb = WriteProfile("working-rgb.icc");
  // Only the RGB file has been written; nothing in the folder is called gone-cmyk.icc, so one
  // document covers both outcomes.
  IDocument* doc = Document("working-rgb.icc", "gone-cmyk.icc");
  InterfacePtr<IICCProfileDesc> d = Desc();
  ASSERT_TRUE(d->Init(IColorSettings::kRGBSourceProfile, doc));
  EXPECT_EQ(d->GetKind(), IICCProfileDesc::kFileFound);
  EXPECT_TRUE(d->IsFileFound());
  QLFile file;
  d->GetFile(&file);
  // Both sides are resolved because the temporary directory may itself be reached through a
  // symbolic link, which would make equal files differ as path text.
  EXPECT_EQ(fs::weakly_canonical(file.GetPath()), fs::weakly_canonical(rgb));
  InterfacePtr<IICCProfileDesc> c = Desc();
  ASSERT_TRUE(c->Init(IColorSettings::kCMYKSourceProfile, doc));
  EXPECT_EQ(c->GetKind(), IICCProfileDesc::kFileMissing);
  EXPECT_FALSE(c->IsFileFound());
  // The colour pass: the CMYK source profile (the second) is not in order.
  EXPECT_EQ(ColourState(doc), package::kColourSecondNotInOrder);
}

TEST_F(ColourSettingsTest, AWorkingProfileSetByItsCommandIsWhatTheSettingsNameUntilUndone) {
  // The settings read the working-profile objects the command changes: the same CMYK object, now
  // kept in the file (named as lcms2 reads it), then a missing file, then, undone, built-in again.
  const fs::path press = fFolder / "press.icc";
  {
    const std::vector<uint8>& bytes = hostplaced::DefaultCmykProfileBytes();
    // The temporary stream closes at the semicolon, so the profile is complete on disk when lcms2
    // opens it below.
    std::ofstream(press, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Zero-filled, so it reads as an empty string should lcms2 write nothing. The expected name is
  // taken from the file itself rather than spelled out here.
  char description[256] = {};
  {
    cmsHPROFILE p = cmsOpenProfileFromFile(press.c_str(), "r");
    ASSERT_TRUE(p);
    cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", description, sizeof description);
    cmsCloseProfile(p);
  }
  IDocument* doc = Document("", "");
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<IColorSettings> settings(
      static_cast<IColorSettings*>(doc->GetDocWorkSpace().Instantiate(kColorSettingsIID)));
  ASSERT_TRUE(settings);
  // Kept to show below that the command alters this object in place instead of putting another in
  // its stead.
  const UID cmyk = settings->GetProfileRef(IColorSettings::kCMYKSourceProfile).GetUID();
  ASSERT_TRUE(cmyk.IsValid());
  // Initialises a new descriptor on each call, so no answer is left over from before a command or
  // an undo. The name and file are fetched for the caller only where a pointer is passed.
  auto kindOf = [&](uint32 index, std::string* name = nullptr, QLFile* file = nullptr) {
    InterfacePtr<IICCProfileDesc> d = Desc();
    EXPECT_TRUE(d->Init(index, doc)) << index;
    QRString n;
    d->GetName(&n);
    if (name) *name = n.GetUTF8String();
    if (file) d->GetFile(file);
    return d->GetKind();
  };

  ASSERT_EQ(hostplaced::SetWorkingProfile(db, hostplaced::WorkingSpace::kCMYK, "press.icc"), kSuccess);
  EXPECT_EQ(settings->GetProfileRef(IColorSettings::kCMYKSourceProfile).GetUID(), cmyk) << "the same object";
  std::string name;
  QLFile file;
  EXPECT_EQ(kindOf(IColorSettings::kCMYKSourceProfile, &name, &file), IICCProfileDesc::kFileFound);
  EXPECT_EQ(name, description);
  EXPECT_EQ(fs::weakly_canonical(file.GetPath()), fs::weakly_canonical(press));
  EXPECT_EQ(kindOf(IColorSettings::kRGBSourceProfile), IICCProfileDesc::kHostProfile) << "untouched";

  ASSERT_EQ(hostplaced::SetWorkingProfile(db, hostplaced::WorkingSpace::kCMYK, "gone.icc"), kSuccess);
  EXPECT_EQ(kindOf(IColorSettings::kCMYKSourceProfile), IICCProfileDesc::kFileMissing);
  EXPECT_EQ(ColourState(doc), package::kColourSecondNotInOrder);

  // Two commands were run, so each undo takes back one: the first returns from gone.icc to
  // press.icc, the second from press.icc to the built-in profile.
  ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
  EXPECT_EQ(kindOf(IColorSettings::kCMYKSourceProfile), IICCProfileDesc::kFileFound);
  ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
  EXPECT_EQ(kindOf(IColorSettings::kCMYKSourceProfile, &name), IICCProfileDesc::kHostProfile);
  EXPECT_EQ(name, hostplaced::kDefaultCmykDescription);
  EXPECT_EQ(ColourState(doc), package::kColourInOrder);
}

TEST_F(ColourSettingsTest, SettingOneWorkingProfileOfADatabaseWithoutAnyMakesBoth) {
  // Without working-profile objects the settings name no source profile; the command then makes
  // both, the other built-in, so the settings never name one space and not the other.
  IDocument* doc = Document("", "");
  IDataBase* db = doc->GetDocDataBase();
  // Deletes the objects directly rather than by a command, leaving the open document with settings
  // but no working profiles for them to name.
  for (UID uid : db->GetUIDsOfClass(kColorProfileBoss)) db->DeleteUID(uid);
  InterfacePtr<IColorSettings> settings(
      static_cast<IColorSettings*>(doc->GetDocWorkSpace().Instantiate(kColorSettingsIID)));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->GetProfilePosition(IColorSettings::kRGBSourceProfile), -1);
  EXPECT_EQ(settings->GetProfilePosition(IColorSettings::kCMYKSourceProfile), -1);
  // The RGB file does not exist, yet the command succeeds: a missing file shows up only when a
  // descriptor or the colour pass looks for it.
  ASSERT_EQ(hostplaced::SetWorkingProfile(db, hostplaced::WorkingSpace::kRGB, "gone-rgb.icc"), kSuccess);
  InterfacePtr<IICCProfileDesc> rgb = Desc(), cmyk = Desc();
  ASSERT_TRUE(rgb->Init(IColorSettings::kRGBSourceProfile, doc));
  EXPECT_EQ(rgb->GetKind(), IICCProfileDesc::kFileMissing);
  ASSERT_TRUE(cmyk->Init(IColorSettings::kCMYKSourceProfile, doc));
  EXPECT_EQ(cmyk->GetKind(), IICCProfileDesc::kHostProfile);
  // The mirror of the missing CMYK case: RGB is the first source profile, and the built-in CMYK
  // one made alongside it raises no complaint.
  EXPECT_EQ(ColourState(doc), package::kColourFirstNotInOrder);
}

TEST_F(ColourSettingsTest, TheSessionNamesNoSourceProfile) {
  InterfacePtr<IICCProfileDesc> d = Desc();
  // With no document given, Init fails and the descriptor's kind reads kNone, which differs from
  // kFileMissing, where a profile is named but its file is not found.
  EXPECT_FALSE(d->Init(IColorSettings::kRGBSourceProfile, nullptr));
  EXPECT_EQ(d->GetKind(), IICCProfileDesc::kNone);
}

}  // namespace
}  // namespace packagetest
