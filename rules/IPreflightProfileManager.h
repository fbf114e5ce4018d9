// The ordered profile list of one workspace: the session's profiles, or the profiles embedded in a
// document (its first one is the document's embedded profile).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class IPreflightProfile;
class IQRStream;

class IPreflightProfileManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80418};

  virtual int32 GetProfileCount() const = 0;
  // With a reference for the caller; nil outside the list.
  virtual IPreflightProfile* QueryNthProfile(int32 index) const = 0;
  // kInvalidUID outside the list.
  virtual UID GetNthProfileUID(int32 index) const = 0;
  // Copies the list into `out`; nothing for nil.
  virtual void GetProfileUIDList(UIDList* out) const = 0;
  // The first profile from the front with that name; -1 when none.
  virtual int32 FindProfileByName(const QRString& name) const = 0;
  virtual int32 GetProfileIndex(const IQRUnknown* profile) const = 0;
  virtual int32 GetProfileIndexByUID(UID uid) const = 0;
  // Inserts before `index`; a negative index or the count appends. A profile outside the manager's
  // database is refused.
  virtual void AddProfile(const IQRUnknown* profile, int32 index) = 0;
  // A copy of the source with its rules in the manager's database, inserted at `index`.
  virtual void AddCopyOfProfile(const IPreflightProfile* source, int32 index) = 0;
  // An index outside the list changes nothing. With `deleteProfile` the profile and its rules go.
  virtual void RemoveProfile(uint32 index, bool deleteProfile) = 0;
  virtual void RemoveAllProfiles(bool deleteProfiles) = 0;
  // A name no profile of the list has, made from `baseName` (the new-profile name when empty).
  virtual void GetUniqueProfileName(QRString* out, const QRString& baseName) const = 0;
  // Creates the default profile when the list is empty.
  virtual void EnsureDefaultProfile() = 0;
  virtual void ReadWrite(IQRStream* s, ImplementationID impl) = 0;

  // The forms the scripting layer uses.
  void GetNthProfileUID(UID* out, int32 index) const { *out = GetNthProfileUID(index); }
  QRString GetUniqueProfileName(const QRString& baseName) const {
    QRString name;
    GetUniqueProfileName(&name, baseName);
    return name;
  }
};
constexpr IID kPreflightProfileManagerIID = IPreflightProfileManager::kDefaultIID;
// The protocol of changes to a profile list.
constexpr IID kPreflightProfileManagerProtocol = kPreflightProfileManagerIID;
