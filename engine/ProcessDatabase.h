// The private graph store of one preflight process: nodes with typed byte bodies (objects, rule
// results, postponed expansions, list heads) and typed directed links between them.
#pragma once

#include <cstddef>

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/Types.h"

class IPreflightResultRecordTable;
class PreflightObjectID;
class WideString;

// Node and link ids are small integers recycled through free lists; 0 means "none" for both. Object
// nodes are found by their serialized identifier through an open-addressed index ("buckets"), 16384
// slots at first and doubled whenever object nodes would fill more than half of it, so a lookup
// probes one or two neighbouring slots at any size. A slot is one word: the body's offset in its low
// bits and the top bits of the node's hash above them, so a lookup reads the body of a node only when
// its hash probably matches, and that body is the one memory access a large store cannot serve from
// cache. A removed node leaves a marker in its slot, cleared by the next rebuild, so removal reads no
// other node. Each node's outgoing and incoming links form doubly linked chains in creation order, so
// a subtree goes without a scan. Node bodies live in one heap, in the order they were made, that grows
// in steps, by an eighth of its size once it is past 1 MiB, and is compacted when more than half of it
// is waste.
//
// Nodes are kept small, since an expanded document holds hundreds of thousands of them: a body is a
// 20-byte header (owner, kind and size in one word, hash, first outgoing and first incoming link; a
// chain's first link names its last) and the payload; a handle is the body's offset alone. An object
// node keeps its identifier's class, document and block size as the index of a "form" shared by every
// identifier of those three, and only the block bytes in its body. A link record is six words, its
// kind in the top bits of its source. When more than a fifth of the link records are free, compaction
// also renumbers the live links into the front of the table and gives the rest back.
//
// An invalid node id (0, beyond the handle table, or freed) has no body: it has no links and no
// payload, and operations on it answer 0, false or nothing. Allocation failures answer 0 and leave
// the store as it was. Used on one thread only.
class ProcessDatabase {
 public:
  enum NodeKind : uint32 {
    kRootNode = 1,
    kObjectNode = 2,
    kRuleResultNode = 4,
    kTimedNode = 5,
    kExpandNowList = 7,
    kVisitList = 8,
    kRootList = 9,
    kResultList = 10,
    kPendingList = 11,
  };
  enum LinkKind : uint32 {
    // Parent to child; also a list head to a member it keeps, and an object to its rule results.
    kParentLink = 1,
    // List membership that does not keep the member alive (work lists, the Result list).
    kListLink = 2,
    // A second parent; becomes a parent link when the child is added again normally.
    kSecondaryParentLink = 3,
  };
  // Whether removing a link also removes its target once nothing keeps the target any more.
  enum class Cascade { kNo, kYes };

  // The index slots of a new or cleared store; the index doubles when an object node would take it
  // past one object node per kSlotsPerObjectNode slots.
  static constexpr uint32 kBucketCount = 16384;
  static constexpr uint32 kSlotsPerObjectNode = 2;
  // The first growth of the handle and link tables; later ones add an eighth of the table when that
  // is more.
  static constexpr uint32 kHandleGrowth = 4096;
  static constexpr uint32 kLinkGrowth = 4096;
  static constexpr uint32 kNodeHeaderSize = 20;
  // Node kinds fit in four bits of a body's header, link kinds in two bits of a link record.
  static constexpr uint32 kMaxNodeKind = 15;
  static constexpr uint32 kMaxLinkKind = 3;
  // Payloads (and object forms) are counted in the 28 bits above the kind: a larger one is refused.
  static constexpr uint32 kMaxPayloadSize = (uint32(1) << 28) - 1;
  static constexpr uint32 kRuleResultTag = FourCC("pvrh");
  // Compaction waits until the waste is above this and above the live bytes.
  static constexpr uint32 kCompactionThreshold = 0x20000;
  // Links are renumbered once more than this many records and more than a quarter as many as are
  // live are free.
  static constexpr uint32 kLinkCompactionThreshold = 4 * kLinkGrowth;

  // Where the stores get their memory; the default uses malloc for small blocks and a mapping of
  // their own for large ones. Tests make allocations fail.
  class Allocator {
   public:
    virtual ~Allocator() = default;
    // Nil on failure.
    virtual void* Allocate(size_t bytes) = 0;
    // Nil on failure, with `p` left as it was.
    virtual void* Reallocate(void* p, size_t bytes) = 0;
    virtual void Free(void* p) = 0;
  };

  // An empty store without a root: call Create. `allocator` (nil for the default) must outlive the
  // store.
  explicit ProcessDatabase(Allocator* allocator = nullptr);
  ~ProcessDatabase();
  ProcessDatabase(const ProcessDatabase&) = delete;
  ProcessDatabase& operator=(const ProcessDatabase&) = delete;

  // Empty stores, empty buckets and the root node (id 1). False when memory runs out; the store is
  // then empty.
  bool Create();
  // Drops everything and creates the store again; ids start again from 1.
  bool Clear();
  uint32 GetRootNodeID() const { return fRoot; }

  // A node of a list-head kind with a parent link from the root; 0 on failure, for kind 0 and for a
  // kind above kMaxNodeKind.
  uint32 AddListHead(uint32 kind);
  // The object node of `id`, found by its serialized bytes; 0 when there is none.
  uint32 FindObjectNode(const PreflightObjectID& id);
  uint32 FindOrAddObjectNode(const PreflightObjectID& id);
  // A rule-result node: 'pvrh', the rule ID, 1 and the table's form (or 0 without a table).
  uint32 AddRuleResultNode(const WideString& ruleID, const IPreflightResultRecordTable* table);
  // A postponed expansion of the object-model service `service`, due at `due` seconds.
  uint32 AddTimedNode(ClassID service, double due);

  // kSuccess and the identifier of an object node; an error (and a nil identifier) otherwise.
  ErrorCode ReadObjectNode(uint32 node, PreflightObjectID& out) const;
  // True when the node is an object node holding `object`; compared where it is stored.
  bool HoldsObject(uint32 node, const PreflightObjectID& object) const;
  // A number that moves whenever a node goes (removed, or the store cleared or dropped) and at no
  // other time: a node found holding an object holds it while the number stays where it was.
  uint64 GetRemovalCount() const { return fRemovals; }
  // For a rule-result node: its rule ID and its record table (a new object the caller releases, or
  // nil when the node has none). False for any other node and for a payload that does not read back.
  bool ReadRuleResultNode(uint32 node, WideString& ruleID, IPreflightResultRecordTable** table) const;
  // For a timed node its service and due time; kInvalidClass, 0 and false otherwise.
  bool ReadTimedNode(uint32 node, ClassID& service, double& due) const;

  // The node's kind; 0 for an invalid id.
  uint32 GetStoredKind(uint32 node) const;
  bool IsLiveNode(uint32 node) const;
  // Removes every outgoing link (with `cascade`, so children that lose their last keeping link go
  // too), every incoming link, and the node.
  void DeleteNode(uint32 node, Cascade cascade);

  // A new link at the end of the source's outgoing and the target's incoming chains; 0 on failure,
  // for kind 0 or above kMaxLinkKind and for an invalid source or target.
  uint32 AddLink(uint32 source, uint32 target, uint32 kind);
  // Ignores invalid ids. With kYes, a target left without a parent or secondary-parent link is
  // removed with kYes.
  void RemoveLink(uint32 link, Cascade cascade);
  void RemoveAllOutLinks(uint32 node, Cascade cascade);
  // The first link, or with a non-zero `kind` the first link of that kind; 0 when there is none.
  uint32 GetFirstOutLink(uint32 node, uint32 kind = 0) const;
  uint32 GetNextOutLink(uint32 link, uint32 kind = 0) const;
  uint32 GetFirstInLink(uint32 node, uint32 kind = 0) const;
  uint32 GetNextInLink(uint32 link, uint32 kind = 0) const;
  uint32 GetLinkSource(uint32 link) const;
  uint32 GetLinkTarget(uint32 link) const;
  uint32 GetLinkKind(uint32 link) const;
  // True when one of the target's incoming links (of `kind`, when not 0) comes from the source.
  bool HasLink(uint32 source, uint32 target, uint32 kind = 0) const;

  uint32 GetNodeCount() const { return fNodeCount; }
  uint32 GetLinkCount() const { return fLinkCount; }
  // The bytes the store has allocated: heap capacity + 4 x handle capacity + 24 x link capacity +
  // 4 x bucket count + the form table.
  uint32 GetMemoryBytes() const;
  uint32 GetBucketCount() const { return fBucketCount; }
  uint32 GetHeapUsed() const { return fUsed; }
  uint32 GetHeapWaste() const { return fWaste; }
  uint32 GetHeapCapacity() const { return fHeapCapacity; }
  uint32 GetLinkCapacity() const { return fLinkCapacity; }
  uint32 GetFormCount() const { return fFormCount; }

  // Moves the live bodies together when the waste is above kCompactionThreshold and above the live
  // bytes (the heap keeps its capacity). Node ids and payloads stay. When more than kLinkCompactionThreshold
  // link records and more than a quarter as many as are live are free, the live links move to the front of
  // the table in the order of their ids, taking new ids, and the table gives back the rest: no link id held
  // across this call stays valid.
  void CompactIfWasteful();
  // For a store whose process has nothing left to do: as CompactIfWasteful, but the links are
  // renumbered whenever more than kLinkCompactionThreshold records are free, so that what a
  // resting process holds does not depend on when its last compaction came; and a heap with more
  // than two growth steps of room beyond its used bytes keeps one.
  void CompactAtRest();

 private:
  struct NodeHeader;
  // A handle is the offset of its node's body (a multiple of 4, at least 4), or for a free handle
  // the next free handle shifted left by one with the low bit set.
  using Handle = uint32;
  struct LinkRecord {
    uint32 source;  // the link's kind in the top two bits (0: free), the source node below
    uint32 target;
    uint32 nextOut;
    // The previous outgoing link of the source; the first link's names the last.
    uint32 prevOut;
    uint32 nextIn;  // of a free record: the next free record
    uint32 prevIn;  // the first incoming link's names the last
  };
  // The class, document and instance-data size of a group of identifiers.
  struct Form {
    uint32 type;
    uint32 document;
    uint32 size;
  };
  static constexpr uint32 kNoForm = ~uint32(0);

  void Release();
  // `size` is the form of an object node and the payload length of any other; `length` the payload's.
  uint32 NewNode(uint32 kind, uint32 hash, uint32 size, uint32 length, const void* payload);
  bool ReserveHeap(uint64 needed);
  bool ReserveHandle();
  bool ReserveLink();
  // Renumbers the links when more than `minFree` records are free.
  void CompactLinks(uint32 minFree);
  void CompactHeap();
  // The form of an identifier's class, document and block size; kNoForm when there is none (or, for
  // AddForm, when there is no memory for it).
  uint32 FindForm(uint32 type, uint32 document, uint32 size) const;
  uint32 AddForm(uint32 type, uint32 document, uint32 size);
  // Room in the index for one more object node: doubles it when it would be more than half full (on
  // failure it stays as it is); false only when it cannot take the node at all.
  bool ReserveIndexSlot();
  // Makes the index again from the bodies in heap order.
  void RebuildIndex();
  // Re-encodes the slots for `mask`, a tag of fewer bits than the present one.
  void NarrowTags(uint32 mask);
  void AddToIndex(uint32 hash, uint32 offset);
  void RemoveFromIndex(uint32 hash, uint32 offset);
  uint32 SlotOf(uint32 hash, uint32 offset) const { return (hash & fTagMask) | (offset >> 2); }
  uint32 OffsetOfSlot(uint32 slot) const { return (slot & ~fTagMask) << 2; }
  // The object node of `form` whose block is the `size` bytes at `block`; 0 when none.
  uint32 FindIndexed(uint32 hash, uint32 form, const uint8* block, uint32 size) const;
  NodeHeader* At(uint32 offset) { return reinterpret_cast<NodeHeader*>(fHeap + offset); }
  const NodeHeader* At(uint32 offset) const { return reinterpret_cast<const NodeHeader*>(fHeap + offset); }
  uint32 PayloadLength(const NodeHeader* h) const;
  uint32 BodySizeOf(const NodeHeader* h) const;
  NodeHeader* Header(uint32 node);
  const NodeHeader* Header(uint32 node) const;
  const uint8* Payload(uint32 node, uint32* length) const;
  bool IsLiveLink(uint32 link) const;
  // True while an incoming parent or secondary-parent link remains.
  bool IsKept(uint32 node) const;
  void UnlinkAndFree(uint32 link);
  void FreeNode(uint32 node);

  Allocator* fAllocator;

  uint8* fHeap = nullptr;
  uint32 fUsed = 0;
  uint32 fWaste = 0;
  uint32 fHeapCapacity = 0;
  Handle* fHandles = nullptr;
  uint32 fHandleCapacity = 0;
  uint32 fFreeHandle = 0;
  uint32 fNodeCount = 0;
  // The index: object nodes by hash, each slot the word SlotOf makes (0: empty), linear probing.
  uint32* fBuckets = nullptr;
  uint32 fBucketCount = 0;
  uint32 fIndexed = 0;
  // Slots of removed nodes (kRemovedSlot), cleared when the index is made again.
  uint32 fRemoved = 0;
  // The slot bits above the offset's: the top bits of the hash kept as a tag. The offset takes as
  // few bits as the heap capacity needs, so a small store keeps more of the hash.
  uint32 fTagMask = 0;

  LinkRecord* fLinks = nullptr;
  uint32 fLinkCapacity = 0;
  uint32 fLinkCount = 0;
  uint32 fFreeLink = 0;

  Form* fForms = nullptr;
  uint32 fFormCount = 0;
  uint32 fFormCapacity = 0;
  // Forms by hash: each slot a form index + 1 (0: empty), linear probing, at most half full.
  uint32* fFormSlots = nullptr;
  uint32 fFormSlotCount = 0;

  uint32 fRoot = 0;
  // Never reset: it must not come back to a value a caller kept.
  uint64 fRemovals = 0;
};
