// The read-only face of one node of an aggregated-results tree: what the tree, the panels and the
// reports read of it. Every answer comes from the node's own IPreflightResultNodeData.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/KeyValuePair.h"
#include "host/QRString.h"
#include "host/Types.h"
#include "host/WideString.h"
#include "host/ZorpVector.h"

// The class of a result node: node data and node info, made in no database.
constexpr ClassID kPreflightResultNodeBoss{80477};

// What a node stands for (GetKind).
enum class PreflightResultNodeKind : uint32 {
  // The root, a category or a group.
  kNamed = 1,
  // One rule's heading.
  kCriteria = 2,
  // One object with a problem.
  kObject = 4,
};

// CanShowObject's answer for an object the layout can bring into view.
constexpr uint32 kResultNodeCanShow = 3;

// A boss without node data answers the neutral value of each operation (kind 1, empty texts, 0,
// false) and leaves out lists unchanged.
class IPreflightResultNodeInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80453};

  virtual uint32 GetKind() const = 0;
  virtual QRString GetName() const = 0;
  // The information lines translated, "key: value" joined by line feeds; not translatable.
  virtual QRString GetInfoText() const = 0;
  virtual void GetInfoList(ZorpVector<QRStringPair>& out) const = 0;
  // The text that orders the node among its siblings; not translatable.
  virtual QRString GetDisplayName() const = 0;
  virtual WideString GetKindKey() const = 0;
  // kResultNodeCanShow when the object model can show the node's object, else 0.
  virtual uint32 CanShowObject() const = 0;
  // Brings the node's object into view in the layout; true when it did.
  virtual bool ShowObject() const = 0;
  virtual QRString GetDetail() const = 0;
};
constexpr IID kPreflightResultNodeInfoIID = IPreflightResultNodeInfo::kDefaultIID;
