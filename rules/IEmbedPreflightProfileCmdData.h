// The data of the embed command: the document's database, a private copy of the profile to embed
// (none to unembed), and afterwards what was replaced and what was embedded.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class IPreflightProfile;

class IEmbedPreflightProfileCmdData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80465};
  virtual void SetDataBase(IDataBase* db) = 0;
  virtual IDataBase* GetDataBase() const = 0;
  // Makes and holds a copy in no database at once; nil drops the held copy.
  virtual void SetProfile(const IPreflightProfile* profile) = 0;
  virtual IPreflightProfile* QueryProfile() const = 0;
  virtual void SetPreviousProfileUID(UID uid) = 0;
  virtual UID GetPreviousProfileUID() const = 0;
  virtual void SetPreviousProfileName(const QRString& name) = 0;
  virtual QRString GetPreviousProfileName() const = 0;
  virtual void SetEmbeddedProfileUID(UID uid) = 0;
  virtual UID GetEmbeddedProfileUID() const = 0;
};
constexpr IID kEmbedPreflightProfileCmdDataIID = IEmbedPreflightProfileCmdData::kDefaultIID;
