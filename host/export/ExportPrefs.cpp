// The session's export preferences on the session workspace: the PDF preset name, the preset list
// with its preset objects, the viewing flag with the command that changes it, and the page range.
#include <vector>

#include "export/ExportPreset.h"
#include "host/Command.h"
#include "host/ErrorCode.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IPDFExportPrefs.h"
#include "host/IPDFPresetList.h"
#include "host/IQRStream.h"
#include "host/ISessionPrefCmdData.h"
#include "host/ISessionPrefValue.h"
#include "host/PreferenceUtils.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace hostexport {
namespace {

// A stored preset whose version is either kPDF14 or kPDF15: Set and ReadWrite both turn other
// numbers into kPDF14, so callers of GetVersion need handle only those two.
class PDFExportPreset final : public CQRUnknown<IPDFExportPreset> {
 public:
  using CQRUnknown::CQRUnknown;
  QRString GetName() const override { return fName; }
  int32 GetVersion() const override { return fVersion; }
  void Set(const QRString& name, int32 version) override {
    // Called before the fields change, as in the other persistent setters here; only
    // SessionPrefCmdData, which is not stored, goes without it.
    PreDirty();
    fName = name;
    // An unknown version falls back to the lower one: 13 or 16 is stored as 14, and only 15 stays
    // 15.
    fVersion = version == kPDF15 ? kPDF15 : kPDF14;
  }
  // One routine both reads and writes, so the order of the calls is the stored layout: the name,
  // then the version.
  void ReadWrite(IQRStream* s, ImplementationID) {
    fName.ReadWrite(s);
    s->XferInt32(fVersion);
    // Matters when reading, where the number comes from storage and has not passed through Set.
    if (fVersion != kPDF15) fVersion = kPDF14;
  }

 private:
  QRString fName;
  int32 fVersion = kPDF14;
};

// The presets are objects of the session workspace's database, made the first time the list is
// asked in a workspace that has none (a new workspace); the list keeps their UIDs.
class PDFPresetList final : public CQRUnknown<IPDFPresetList> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetPresetCount() const override { return int32(Presets().size()); }
  // Opens the presets one after another to compare names and stops at the first match, so of two
  // equal names the lower index is returned; -1 means no match.
  int32 FindPreset(const QRString& name) const override {
    const std::vector<UID>& presets = Presets();
    for (size_t i = 0; i < presets.size(); ++i) {
      if (NameOf(presets[i]) == name) return int32(i);
    }
    return -1;
  }
  // Valid indexes run from 0 to GetPresetCount() - 1; others give kInvalidUIDRef. The UID is
  // paired with the list's own database, where MakeBuiltIns creates the presets.
  UIDRef GetPresetRef(int32 index) const override {
    const std::vector<UID>& presets = Presets();
    if (index < 0 || size_t(index) >= presets.size()) return kInvalidUIDRef;
    return UIDRef(::GetDataBase(this), presets[size_t(index)]);
  }
  QRString GetPresetName(int32 index) const override {
    const std::vector<UID>& presets = Presets();
    if (index < 0 || size_t(index) >= presets.size()) return QRString();
    return NameOf(presets[size_t(index)]);
  }
  // Layout is the count, then that many references in list order. It uses fPresets directly rather
  // than Presets(), so storing an unused list does not create the built-in presets.
  void ReadWrite(IQRStream* s, ImplementationID) {
    int32 count = int32(fPresets.size());
    s->XferInt32(count);
    if (!s->IsWriting()) {
      // Reading replaces the list; without this, a second read would append to the old entries.
      fPresets.clear();
      // A damaged count reads as no presets: the built-in ones are made again.
      if (count < 0 || count > kMaxPresets) return;
    }
    for (int32 i = 0; i < count; ++i) {
      // When writing, uid carries the entry out; when reading, it starts invalid and XferReference
      // fills it before it is appended.
      UID uid = s->IsWriting() ? fPresets[size_t(i)] : kInvalidUID;
      s->XferReference(uid);
      if (!s->IsWriting()) fPresets.push_back(uid);
    }
  }

 private:
  static constexpr int32 kMaxPresets = 1000;

  // Gives an empty string when there is no database or the preset cannot be instantiated.
  QRString NameOf(UID uid) const {
    IDataBase* db = ::GetDataBase(this);
    InterfacePtr<IPDFExportPreset> preset(
        db ? static_cast<IPDFExportPreset*>(db->Instantiate(uid, kPDFExportPresetIID)) : nullptr);
    return preset ? preset->GetName() : QRString();
  }
  // The public lookups all come through here, so whichever is called first fills the list. The
  // cast is needed because those lookups are const. If the list stays empty, the next call tries
  // again.
  const std::vector<UID>& Presets() const {
    if (fPresets.empty()) const_cast<PDFPresetList*>(this)->MakeBuiltIns();
    return fPresets;
  }
  void MakeBuiltIns() {
    IDataBase* db = ::GetDataBase(this);
    if (!db) return;
    PreDirty();
    for (const BuiltInPreset& b : kBuiltInPresets) {
      InterfacePtr<IPDFExportPreset> preset(
          static_cast<IPDFExportPreset*>(CreateObject(db, kPDFExportPresetBoss, kPDFExportPresetIID)));
      // A preset that cannot be created is left out and later ones move up: if the second failed,
      // "[Smallest File Size]" would be at index 1 instead of 2.
      if (!preset) continue;
      preset->Set(QRString(b.name), b.version);
      // Only the UID is kept; NameOf instantiates the preset again when its name is needed.
      fPresets.push_back(::GetUID(preset.get()));
    }
  }

  std::vector<UID> fPresets;
};

// The choice is held as a name, not an index or UID, and SetPresetName does not check it against
// the preset list.
class PDFExportPrefs final : public CQRUnknown<IPDFExportPrefs> {
 public:
  using CQRUnknown::CQRUnknown;
  QRString GetPresetName() const override { return fName; }
  void SetPresetName(const QRString& name) override {
    PreDirty();
    fName = name;
  }
  void ReadWrite(IQRStream* s, ImplementationID) { fName.ReadWrite(s); }

 private:
  QRString fName{kDefaultPresetName};
};

// The flag as the session's preference (persistent) and as the command's data (not).
class SessionPrefFlag final : public CQRUnknown<ISessionPrefCmdData> {
 public:
  using CQRUnknown::CQRUnknown;
  bool16 GetFlag() const override { return fFlag; }
  void SetFlag(bool16 flag) override {
    PreDirty();
    fFlag = flag ? kTrue : kFalse;
  }
  void ReadWrite(IQRStream* s, ImplementationID) { s->XferBool16(fFlag); }

 private:
  bool16 fFlag = kFalse;
};

// Shares its interface with SessionPrefFlag, but has no ReadWrite: the flag lasts only as long as
// the command's object.
class SessionPrefCmdData final : public CQRUnknown<ISessionPrefCmdData> {
 public:
  using CQRUnknown::CQRUnknown;
  bool16 GetFlag() const override { return fFlag; }
  void SetFlag(bool16 flag) override { fFlag = flag ? kTrue : kFalse; }

 private:
  bool16 fFlag = kFalse;
};

// Stores its data's flag in the session preference, as one undoable step of the session workspace.
class SessionPrefCmd final : public Command {
 public:
  using Command::Command;

 protected:
  // Without a session the target is nil.
  void SetUpTarget() override {
    ISession* session = GetExecutionContextSession();
    SetTarget(session ? session->GetWorkspaceDataBase() : nullptr);
  }
  // Both pointers use the same IID on different objects: data is the command's own
  // SessionPrefCmdData, pref the workspace's SessionPrefFlag.
  void Do() override {
    InterfacePtr<ISessionPrefCmdData> data(this, kSessionPrefCmdDataIID);
    InterfacePtr<ISessionPrefCmdData> pref(
        static_cast<ISessionPrefCmdData*>(QuerySessionPreferences(kSessionPrefCmdDataIID)));
    // If either is missing, the global error code is set and the stored flag stays as it was.
    if (!data || !pref) return ErrorUtils::QRSetGlobalErrorCode(kInvalidParameterError);
    pref->SetFlag(data->GetFlag());
  }
};

// The number and the text are independent: setting one leaves the other alone. A new object starts
// with kAllPages and no text.
class SessionPrefValue final : public CQRUnknown<ISessionPrefValue> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetValue() const override { return fValue; }
  void SetValue(int32 value) override {
    PreDirty();
    fValue = value;
  }
  QRString GetString() const override { return fText; }
  void SetString(const QRString& text) override {
    PreDirty();
    fText = text;
  }
  void ReadWrite(IQRStream* s, ImplementationID) {
    s->XferInt32(fValue);
    fText.ReadWrite(s);
  }

 private:
  int32 fValue = kAllPages;
  QRString fText;
};

// Implementations are listed first, then the classes and the workspace add-in refer to them by ID.
// A new implementation needs both entries to be reachable through an interface.
void DefineExportPrefs(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  set.implementations.push_back(
      MakeHostImplementation<PDFExportPreset>(kPDFExportPresetImpl, "kPDFExportPresetImpl"));
  set.implementations.push_back(
      MakeHostImplementation<PDFPresetList>(kPDFPresetListImpl, "kPDFPresetListImpl"));
  set.implementations.push_back(
      MakeHostImplementation<PDFExportPrefs>(kPDFExportPrefsImpl, "kPDFExportPrefsImpl"));
  set.implementations.push_back(
      MakeHostImplementation<SessionPrefFlag>(kSessionPrefFlagImpl, "kSessionPrefFlagImpl"));
  set.implementations.push_back(
      MakeHostImplementation<SessionPrefCmdData>(kSessionPrefCmdDataImpl, "kSessionPrefCmdDataImpl"));
  set.implementations.push_back(
      MakeHostImplementation<SessionPrefCmd>(kSessionPrefCmdImpl, "kSessionPrefCmdImpl"));
  set.implementations.push_back(
      MakeHostImplementation<SessionPrefValue>(kSessionPrefValueImpl, "kSessionPrefValueImpl"));
  set.classes.push_back(
      {kPDFExportPresetBoss, "kPDFExportPresetBoss", {}, {{kPDFExportPresetIID, kPDFExportPresetImpl}}});
  set.classes.push_back(
      {kSessionPrefCmdBoss,
       "kSessionPrefCmdBoss",
       {},
       {{kCommandIID, kSessionPrefCmdImpl}, {kSessionPrefCmdDataIID, kSessionPrefCmdDataImpl}}});
  // Here kSessionPrefCmdDataIID maps to the persistent flag, while on kSessionPrefCmdBoss it maps
  // to the transient data; swapping them would lose the stored flag.
  set.addIns.push_back({hostkernel::ClassRef(kWorkspaceBoss),
                        {{kPDFPresetListIID, kPDFPresetListImpl},
                         {kPDFExportPrefsIID, kPDFExportPrefsImpl},
                         {kSessionPrefCmdDataIID, kSessionPrefFlagImpl},
                         {kSessionPrefValueIID, kSessionPrefValueImpl}}});
}

// DefineExportPrefs is not called directly in these sources; it is reached through the pointer
// handed over here.
const hostkernel::HostDefinitions gExportPrefsDefinitions{"export-prefs", &DefineExportPrefs};

}  // namespace
}  // namespace hostexport
