// Object-model utilities that build no identifier: every builder hands back `out` as it was given.
// Test fakes derive from it and answer only the kinds of object they stand for.
#pragma once

#include "host/GridArea.h"
#include "host/IQRUnknown.h"
#include "host/PreflightObjectID.h"
#include "host/UID.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"

namespace testsupport {

// Satisfies the whole builder interface without looking at the object, story position or cell it
// is asked about, so a fake overrides just the builders for its own kinds of object. Interface
// queries and reference counting are left to the base class, whose constructors it takes over
// unchanged.
class ObjectModelUtilsStub : public CQRUnknown<IPreflightObjectModelUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  // The returned reference is the caller's own object, not a copy. An ID left in it from an
  // earlier call therefore comes back untouched and looks like a fresh result, so pass a newly
  // made one to see that nothing was built.
  PreflightObjectID& MakeDocumentObjectID(PreflightObjectID& out, const IQRUnknown*) override { return out; }
  PreflightObjectID& MakeSpreadObjectID(PreflightObjectID& out, const IQRUnknown*) override { return out; }
  PreflightObjectID& MakePageItemObjectID(PreflightObjectID& out, const IQRUnknown*) override { return out; }
  PreflightObjectID& MakeTextRangeObjectID(PreflightObjectID& out, const UIDRef&, int32, int32) override {
    return out;
  }
  PreflightObjectID& MakeWaxRunObjectID(PreflightObjectID& out, const UIDRef&, int32) override { return out; }
  PreflightObjectID& MakeWaxRunAdornmentObjectID(PreflightObjectID& out, const UIDRef&, int32,
                                                 ClassID) override {
    return out;
  }
  PreflightObjectID& MakeTextCharacterObjectID(PreflightObjectID& out, const UIDRef&, int32) override {
    return out;
  }
  PreflightObjectID& MakeTableCellObjectID(PreflightObjectID& out, const UIDRef&, const UIDRef&,
                                           const GridArea&) override {
    return out;
  }
  PreflightObjectID& MakeSpellingObjectID(PreflightObjectID& out, const IQRUnknown*) override { return out; }
  PreflightObjectID& MakeTrackedChangeObjectID(PreflightObjectID& out, const IQRUnknown*) override {
    return out;
  }
};

}  // namespace testsupport
