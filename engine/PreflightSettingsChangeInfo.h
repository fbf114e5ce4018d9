// One change of profiles or profile lists as the settings observers record it: a plain value, copied
// into undo cookies and broadcast on the settings protocol.
#pragma once

#include "engine/IPreflightSettingsChangeInfo.h"

class PreflightSettingsChangeInfo final : public IPreflightSettingsChangeInfo {
 public:
  // A record of no kind yet for the notification `change`, seen where `object` and `flag` say.
  PreflightSettingsChangeInfo(uint32 change, void* object, bool flag)
      : change(change), object(object), flag(flag) {}

  uint32 GetKind() const override { return kind; }
  void GetChange(uint32* out) const override {
    if (out) *out = change;
  }
  bool GetFlag() const override { return flag; }
  void* GetObject() const override { return object; }
  void GetObjectRef(UIDRef* out) const override {
    if (out) *out = objectRef;
  }
  QRString GetOldValue() const override { return oldValue; }
  QRString GetNewValue() const override { return newValue; }

  // A PreflightSettingsChangeKind value; 0 until the observer decides.
  uint32 kind = 0;
  // The host change ID of the notification (the class of the command that sent it).
  uint32 change = 0;
  // The document's database for a change seen by a document-settings observer; nil otherwise.
  void* object = nullptr;
  // True when seen by the application observer.
  bool flag = false;
  // The profile concerned; a nil database and kInvalidUID when none.
  UIDRef objectRef;
  QRString oldValue{std::u16string()};
  QRString newValue{std::u16string()};
};
