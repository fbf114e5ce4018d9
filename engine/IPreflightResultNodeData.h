// The writable face of one node of an aggregated-results tree, through which the process, the
// aggregated-results utilities, the rules and the book controller fill the node in.
#pragma once

#include "engine/IPreflightResultNodeInfo.h"
#include "host/PreflightObjectID.h"

// The label numbers of AddLabeledInfo.
enum class PreflightInfoLabel : int32 {
  kRequired = 0,
  kProblem = 1,
  kFix = 2,
};

// The node's display name orders it among its siblings: with no object, location text ":" name;
// with an object, location text ":" detail ":" the object's identifier string (the name takes no
// part). Keys and values stay untranslated until GetInfoText is asked.
class IPreflightResultNodeData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80474};

  // Also takes the object model's identifier string of the object (empty without an object model).
  virtual void SetObjectID(const PreflightObjectID& object) = 0;
  virtual const PreflightObjectID& GetObjectID() const = 0;
  virtual void SetLocationText(const QRString& location) = 0;
  // The rule's sort key from the rule service that owns it; an empty rule ID empties the location
  // text; a rule that no service owns leaves it unchanged.
  virtual void SetLocationFromRuleID(const WideString& ruleID) = 0;
  virtual void SetName(const QRString& name) = 0;
  virtual QRString GetName() const = 0;
  virtual QRString GetDisplayName() const = 0;
  // Kind, "-", the object's hash word, "-", name: "4-77-x".
  virtual WideString GetKindKey() const = 0;
  virtual void AddInfo(const QRString& key, const QRString& value) = 0;
  // AddInfo under the label's key (a PreflightInfoLabel value); other labels add nothing.
  virtual void AddLabeledInfo(int32 label, const QRString& value) = 0;
  virtual QRString GetInfoText() const = 0;
  // Replaces `out` with a copy of the information lines, in the order added.
  virtual void GetInfoList(ZorpVector<QRStringPair>& out) const = 0;
  virtual uint32 GetKind() const = 0;
  // A PreflightResultNodeKind value; any value is stored.
  virtual void SetKind(uint32 kind) = 0;
  virtual QRString GetDetail() const = 0;
  virtual void SetDetail(const QRString& detail) = 0;
};
constexpr IID kPreflightResultNodeDataIID = IPreflightResultNodeData::kDefaultIID;
