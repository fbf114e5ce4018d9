// The package options of the session workspace: defaults, setters that record an undo step on every
// call, and their stream form.
#include <array>
#include <memory>

#include "host/CmdUtils.h"
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "package/IVeluPrefs.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// The options by their number in the interface, less one.
enum Option : size_t {
  // The values are indices into kDefaults and fOptions, so a new option inserted in the middle
  // shifts the defaults of those after it.
  kCopyFonts,
  kCopyLinkedGraphics,
  kUpdateGraphicLinks,
  kIncludeHiddenContent,
  kViewReport,
  kIncludeQLML,
  kIncludePDF,
  kOverrideHostPreference,
  // The book options repeat the document ones except for QLML and PDF, which have no book twin.
  kBookCopyFonts,
  kBookCopyLinkedGraphics,
  kBookUpdateGraphicLinks,
  kBookIncludeHiddenContent,
  kBookViewReport,
  kBookOverrideHostPreference,
  // These three run hidden, links, fonts here, but fonts, links, hidden in the stream. The enum
  // order therefore cannot be used for reading or writing.
  kPreflightIncludeHidden,
  kPreflightLinksProblemsOnly,
  kPreflightFontsProblemsOnly,
  kBookPreflightIncludeHidden,
  kBookPreflightLinksProblemsOnly,
  kBookPreflightFontsProblemsOnly,
  // Sizes the three arrays, now 20 entries. A new option needs an entry in both tables, as a short
  // initializer still compiles: the missing stream entry would become 0, which is kCopyFonts, so
  // that option would be transferred twice and the new one not at all.
  kOptionCount
};

// Defaults by option. The document view includes hidden content; its book twin does not.
constexpr std::array<bool16, kOptionCount> kDefaults = {
    kTrue,  kTrue,  kTrue,  kFalse, kFalse, kTrue,  kTrue,  kFalse, kTrue,  kTrue,
    kTrue,  kFalse, kFalse, kFalse, kTrue,  kFalse, kFalse, kFalse, kFalse, kFalse};

// The order of the stream. Files written by earlier versions follow it, so it never changes.
constexpr std::array<Option, kOptionCount> kStreamOrder = {
    kCopyFonts,
    kCopyLinkedGraphics,
    kUpdateGraphicLinks,
    kIncludeHiddenContent,
    kViewReport,
    kIncludeQLML,
    kIncludePDF,
    kOverrideHostPreference,
    kPreflightFontsProblemsOnly,
    kPreflightLinksProblemsOnly,
    kPreflightIncludeHidden,
    kBookCopyFonts,
    kBookCopyLinkedGraphics,
    kBookUpdateGraphicLinks,
    kBookIncludeHiddenContent,
    kBookViewReport,
    kBookOverrideHostPreference,
    kBookPreflightFontsProblemsOnly,
    kBookPreflightLinksProblemsOnly,
    kBookPreflightIncludeHidden,
};

// Keeps the options in one array indexed by Option. The named getters and setters are thin
// wrappers over Get and Set, so undo and change marking are handled in a single place. ReadWrite
// saves and restores the whole array in kStreamOrder.
class VeluPrefs : public PackageUnknown<IVeluPrefs> {
 public:
  // The database is taken from the owning boss once and is null when there is no boss.
  explicit VeluPrefs(IQRBoss* boss) : PackageUnknown(boss), fDataBase(boss ? boss->GetDataBase() : nullptr) {}

  bool16 GetCopyFonts() const override { return Get(kCopyFonts); }
  void SetCopyFonts(bool16 on) override { Set(kCopyFonts, on); }
  bool16 GetCopyLinkedGraphics() const override { return Get(kCopyLinkedGraphics); }
  void SetCopyLinkedGraphics(bool16 on) override { Set(kCopyLinkedGraphics, on); }
  bool16 GetUpdateGraphicLinks() const override { return Get(kUpdateGraphicLinks); }
  void SetUpdateGraphicLinks(bool16 on) override { Set(kUpdateGraphicLinks, on); }
  bool16 GetIncludeHiddenContent() const override { return Get(kIncludeHiddenContent); }
  void SetIncludeHiddenContent(bool16 on) override { Set(kIncludeHiddenContent, on); }
  bool16 GetViewReport() const override { return Get(kViewReport); }
  void SetViewReport(bool16 on) override { Set(kViewReport, on); }
  bool16 GetIncludeQLML() const override { return Get(kIncludeQLML); }
  void SetIncludeQLML(bool16 on) override { Set(kIncludeQLML, on); }
  bool16 GetIncludePDF() const override { return Get(kIncludePDF); }
  void SetIncludePDF(bool16 on) override { Set(kIncludePDF, on); }
  bool16 GetOverrideHostPreference() const override { return Get(kOverrideHostPreference); }
  void SetOverrideHostPreference(bool16 on) override { Set(kOverrideHostPreference, on); }
  bool16 GetBookCopyFonts() const override { return Get(kBookCopyFonts); }
  void SetBookCopyFonts(bool16 on) override { Set(kBookCopyFonts, on); }
  bool16 GetBookCopyLinkedGraphics() const override { return Get(kBookCopyLinkedGraphics); }
  void SetBookCopyLinkedGraphics(bool16 on) override { Set(kBookCopyLinkedGraphics, on); }
  bool16 GetBookUpdateGraphicLinks() const override { return Get(kBookUpdateGraphicLinks); }
  void SetBookUpdateGraphicLinks(bool16 on) override { Set(kBookUpdateGraphicLinks, on); }
  bool16 GetBookIncludeHiddenContent() const override { return Get(kBookIncludeHiddenContent); }
  void SetBookIncludeHiddenContent(bool16 on) override { Set(kBookIncludeHiddenContent, on); }
  bool16 GetBookViewReport() const override { return Get(kBookViewReport); }
  void SetBookViewReport(bool16 on) override { Set(kBookViewReport, on); }
  bool16 GetBookOverrideHostPreference() const override { return Get(kBookOverrideHostPreference); }
  void SetBookOverrideHostPreference(bool16 on) override { Set(kBookOverrideHostPreference, on); }
  // Separate from GetIncludeHiddenContent: this one filters the inventory view and defaults to
  // kTrue, the other defaults to kFalse.
  bool16 GetPreflightIncludeHidden() const override { return Get(kPreflightIncludeHidden); }
  void SetPreflightIncludeHidden(bool16 on) override { Set(kPreflightIncludeHidden, on); }
  bool16 GetPreflightLinksProblemsOnly() const override { return Get(kPreflightLinksProblemsOnly); }
  void SetPreflightLinksProblemsOnly(bool16 on) override { Set(kPreflightLinksProblemsOnly, on); }
  bool16 GetPreflightFontsProblemsOnly() const override { return Get(kPreflightFontsProblemsOnly); }
  void SetPreflightFontsProblemsOnly(bool16 on) override { Set(kPreflightFontsProblemsOnly, on); }
  bool16 GetBookPreflightIncludeHidden() const override { return Get(kBookPreflightIncludeHidden); }
  void SetBookPreflightIncludeHidden(bool16 on) override { Set(kBookPreflightIncludeHidden, on); }
  bool16 GetBookPreflightLinksProblemsOnly() const override { return Get(kBookPreflightLinksProblemsOnly); }
  void SetBookPreflightLinksProblemsOnly(bool16 on) override { Set(kBookPreflightLinksProblemsOnly, on); }
  bool16 GetBookPreflightFontsProblemsOnly() const override { return Get(kBookPreflightFontsProblemsOnly); }
  void SetBookPreflightFontsProblemsOnly(bool16 on) override { Set(kBookPreflightFontsProblemsOnly, on); }

  // Serves both directions, and both walk the same table, so what is written is read back into the
  // same options. The stream carries bare values with no count or names, so position alone tells
  // which option a value belongs to.
  void ReadWrite(IQRStream* s, ImplementationID) override {
    if (!s) return;
    if (s->IsWriting()) {
      for (Option o : kStreamOrder) s->XferBool16(fOptions[o]);
      return;
    }
    // A short or damaged stream leaves the options as they were.
    std::array<bool16, kOptionCount> read = fOptions;
    // Values go into a copy because a failure may show up partway, after some entries have already
    // been overwritten.
    for (Option o : kStreamOrder) s->XferBool16(read[o]);
    // The state is checked once after the last value: either the 20 values are taken together or
    // none is.
    if (s->IsOk()) fOptions = read;
  }

 private:
  // The index is not checked, so kOptionCount must not be passed.
  bool16 Get(Option o) const { return fOptions[o]; }
  void Set(Option o, bool16 on) {
    // Every call is a change the user can undo, whether or not the value differs.
    auto sequence = std::make_shared<CmdUtils::AutoUndoSequencePtr>(fDataBase);
    // Comes before the assignment, while the array still holds the old value. The undo sequence
    // opened above lives until Set returns, so the change falls inside it.
    PreDirty();
    fOptions[o] = on;
  }

  // Used to open the undo sequence in Set.
  IDataBase* fDataBase;
  // A new object starts from the defaults and keeps them until a setter runs or a stream is read
  // successfully.
  std::array<bool16, kOptionCount> fOptions = kDefaults;
};

// Registered as persistent, unlike the inventory facade, since this class has state to stream
// through ReadWrite.
const preflight::FactoryRecord<VeluPrefs, preflight::Persistence::kPersistent> gVeluPrefsRecord{kVeluPrefsImpl};

}  // namespace
