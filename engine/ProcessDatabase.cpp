// The process database: node heap, handle table, hash buckets and link store of one process.
#include "engine/ProcessDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/IPreflightResultRecordTable.h"
#include "engine/PreflightXferStream.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "host/Session.h"
#include "host/WideString.h"

struct ProcessDatabase::NodeHeader {
  uint32 owner;  // the node's id; 0 once it is removed (or while it is being removed)
  uint32 length;
  uint32 hash;
  // The handle's kind, so that the index is made again from the heap alone.
  uint32 kind;
  uint32 unused;
  uint32 firstOut;
  uint32 lastOut;
  uint32 firstIn;
  uint32 lastIn;
};

namespace {

class MallocAllocator final : public ProcessDatabase::Allocator {
 public:
  void* Allocate(size_t bytes) override { return std::malloc(bytes); }
  void* Reallocate(void* p, size_t bytes) override { return std::realloc(p, bytes); }
  void Free(void* p) override { std::free(p); }
};

MallocAllocator gMallocAllocator;

// Bodies are the header and payload rounded up to whole words.
uint64 BodySize(uint64 length) { return (length + ProcessDatabase::kNodeHeaderSize + 3) & ~uint64(3); }

// Small heaps grow by 64 KiB, from 256 KiB by 256 KiB, from 1 MiB by half their size (at least
// 1 MiB): geometric growth, so the bytes copied over all growths stay proportional to the heap.
uint64 HeapStep(uint64 capacity) {
  if (capacity < 0x40000) return 0x10000;
  if (capacity < 0x100000) return 0x40000;
  return std::max<uint64>(0x100000, capacity / 2);
}

// A slot whose node was removed; probes go past it. Its offset field (1, offset 4) is the root's
// body, which is no object node and never moves.
constexpr uint32 kRemovedSlot = 1;

// The offset in a slot takes the bits that (heap capacity - 1) / 4 needs, at least these.
constexpr uint32 kMinOffsetBits = 14;

uint32 TagMaskFor(uint64 heapCapacity) {
  uint32 bits = kMinOffsetBits;
  while (bits < 32 && ((heapCapacity ? heapCapacity - 1 : 0) >> 2) >> bits) ++bits;
  return bits >= 32 ? 0 : ~((uint32(1) << bits) - 1);
}

struct TimedPayload {
  uint32 service;
  uint32 unused;
  double due;
};
static_assert(sizeof(TimedPayload) == 16);

}  // namespace

ProcessDatabase::ProcessDatabase(Allocator* allocator) : fAllocator(allocator ? allocator : &gMallocAllocator) {}

ProcessDatabase::~ProcessDatabase() { Release(); }

void ProcessDatabase::Release() {
  fAllocator->Free(fHeap);
  fAllocator->Free(fHandles);
  fAllocator->Free(fBuckets);
  fAllocator->Free(fLinks);
  fAllocator->Free(fScratch);
  fHeap = nullptr;
  fHandles = nullptr;
  fBuckets = nullptr;
  fLinks = nullptr;
  fScratch = nullptr;
  fUsed = fWaste = fHeapCapacity = 0;
  fHandleCapacity = fFreeHandle = fNodeCount = 0;
  fBucketCount = fIndexed = fRemoved = 0;
  fTagMask = 0;
  fLinkCapacity = fLinkCount = fFreeLink = 0;
  fScratchCapacity = 0;
  fRoot = 0;
}

bool ProcessDatabase::Create() {
  Release();
  fBuckets = static_cast<uint32*>(fAllocator->Allocate(sizeof(uint32) * kBucketCount));
  if (!fBuckets) return false;
  std::memset(fBuckets, 0, sizeof(uint32) * kBucketCount);
  fBucketCount = kBucketCount;
  fTagMask = TagMaskFor(0);
  fRoot = NewNode(kRootNode, 0, 0, nullptr);
  if (fRoot) return true;
  Release();
  return false;
}

bool ProcessDatabase::Clear() { return Create(); }

// ---- Growth ---------------------------------------------------------------------------------------

bool ProcessDatabase::ReserveHeap(uint64 needed) {
  if (needed <= fHeapCapacity) return true;
  uint64 capacity = fHeapCapacity;
  // One step may be smaller than one large body: keep stepping until it fits.
  while (capacity < needed) capacity += HeapStep(capacity);
  if (capacity > std::numeric_limits<uint32>::max()) return false;
  auto* grown = static_cast<uint8*>(fAllocator->Reallocate(fHeap, size_t(capacity)));
  if (!grown) return false;
  fHeap = grown;
  fHeapCapacity = uint32(capacity);
  // Offsets past the slots' offset bits take bits of the tag: the slots are made again.
  if (const uint32 mask = TagMaskFor(capacity); mask != fTagMask) {
    fTagMask = mask;
    RebuildIndex();
  }
  return true;
}

bool ProcessDatabase::ReserveHandle() {
  if (fFreeHandle) return true;
  const uint64 capacity = uint64(fHandleCapacity) + kHandleGrowth;
  if (capacity > std::numeric_limits<uint32>::max()) return false;
  auto* grown = static_cast<Handle*>(fAllocator->Reallocate(fHandles, size_t(capacity) * sizeof(Handle)));
  if (!grown) return false;
  fHandles = grown;
  // Entry 0 is never handed out; the new entries are chained in ascending order.
  const uint32 first = fHandleCapacity ? fHandleCapacity : 1;
  if (fHandleCapacity == 0) fHandles[0] = Handle{0, 0};
  for (uint32 i = first; i < capacity; ++i) fHandles[i] = Handle{0, i + 1 < capacity ? i + 1 : 0};
  fFreeHandle = first;
  fHandleCapacity = uint32(capacity);
  return true;
}

bool ProcessDatabase::ReserveLink() {
  if (fFreeLink) return true;
  const uint64 capacity = uint64(fLinkCapacity) + kLinkGrowth;
  if (capacity > std::numeric_limits<uint32>::max()) return false;
  auto* grown = static_cast<LinkRecord*>(fAllocator->Reallocate(fLinks, size_t(capacity) * sizeof(LinkRecord)));
  if (!grown) return false;
  fLinks = grown;
  const uint32 first = fLinkCapacity ? fLinkCapacity : 1;
  if (fLinkCapacity == 0) fLinks[0] = LinkRecord{};
  for (uint32 i = first; i < capacity; ++i) {
    fLinks[i] = LinkRecord{};
    fLinks[i].nextIn = i + 1 < capacity ? i + 1 : 0;
  }
  fFreeLink = first;
  fLinkCapacity = uint32(capacity);
  return true;
}

bool ProcessDatabase::ReserveIndexSlot() {
  const uint64 needed = uint64(fIndexed) + 1;
  if (needed * kSlotsPerObjectNode > fBucketCount && fBucketCount <= (uint32(1) << 30)) {
    const uint32 count = fBucketCount * 2;
    // The slots are made again from the heap: the old table is not copied.
    if (auto* grown = static_cast<uint32*>(fAllocator->Allocate(size_t(count) * sizeof(uint32)))) {
      fAllocator->Free(fBuckets);
      fBuckets = grown;
      fBucketCount = count;
      RebuildIndex();
    }
  }
  // Removed slots lengthen the probes: past an eighth of the table they are cleared.
  if (fRemoved > fBucketCount / 8) RebuildIndex();
  // Without memory the probes just get longer, up to a table fifteen sixteenths full; linear probing
  // needs empty slots to end its searches.
  return needed + fRemoved <= uint64(fBucketCount) - fBucketCount / 16;
}

void ProcessDatabase::RebuildIndex() {
  std::memset(fBuckets, 0, size_t(fBucketCount) * sizeof(uint32));
  fIndexed = fRemoved = 0;
  // The walk reads the heap front to back instead of visiting the nodes by id.
  for (uint32 at = 4; at < fUsed;) {
    const NodeHeader* h = At(at);
    if (h->owner != 0 && h->kind == kObjectNode) AddToIndex(h->hash, at);
    at += uint32(BodySize(h->length));
  }
}

void ProcessDatabase::AddToIndex(uint32 hash, uint32 offset) {
  const uint32 mask = fBucketCount - 1;
  uint32 i = hash & mask;
  // The caller knows the node is not there yet: the first free slot of the run takes it.
  while (fBuckets[i] && fBuckets[i] != kRemovedSlot) i = (i + 1) & mask;
  if (fBuckets[i] == kRemovedSlot) --fRemoved;
  fBuckets[i] = SlotOf(hash, offset);
  ++fIndexed;
}

void ProcessDatabase::RemoveFromIndex(uint32 hash, uint32 offset) {
  const uint32 mask = fBucketCount - 1;
  const uint32 slot = SlotOf(hash, offset);
  // Only the slots are read: the bodies of the other nodes of the run stay untouched.
  for (uint32 i = hash & mask; fBuckets[i]; i = (i + 1) & mask) {
    if (fBuckets[i] != slot) continue;
    fBuckets[i] = kRemovedSlot;
    ++fRemoved;
    --fIndexed;
    return;
  }
}

// ---- Nodes ----------------------------------------------------------------------------------------

ProcessDatabase::NodeHeader* ProcessDatabase::Header(uint32 node) {
  return IsLiveNode(node) ? reinterpret_cast<NodeHeader*>(fHeap + fHandles[node].offset) : nullptr;
}

const ProcessDatabase::NodeHeader* ProcessDatabase::Header(uint32 node) const {
  return IsLiveNode(node) ? reinterpret_cast<const NodeHeader*>(fHeap + fHandles[node].offset) : nullptr;
}

const uint8* ProcessDatabase::Payload(uint32 node, uint32* length) const {
  const NodeHeader* h = Header(node);
  *length = h ? h->length : 0;
  return h ? reinterpret_cast<const uint8*>(h) + kNodeHeaderSize : nullptr;
}

bool ProcessDatabase::IsLiveNode(uint32 node) const {
  return node != 0 && node < fHandleCapacity && fHandles[node].kind != 0;
}

uint32 ProcessDatabase::GetStoredKind(uint32 node) const { return IsLiveNode(node) ? fHandles[node].kind : 0; }

uint32 ProcessDatabase::NewNode(uint32 kind, uint32 hash, uint32 length, const void* payload) {
  static_assert(sizeof(NodeHeader) == kNodeHeaderSize);
  if (kind == 0 || !fBuckets) return 0;
  // Everything that can fail comes first and only grows capacities, so a failure leaves the index,
  // every handle and every count as it was. An object node joins the index last, once its body and
  // its handle exist.
  if (kind == kObjectNode && !ReserveIndexSlot()) return 0;
  const uint64 size = BodySize(length);
  const uint32 start = fUsed ? fUsed : 4;
  if (!ReserveHeap(uint64(start) + size)) return 0;
  if (!ReserveHandle()) return 0;

  fUsed = start;
  const uint32 offset = fUsed;
  const uint32 id = fFreeHandle;
  auto* h = reinterpret_cast<NodeHeader*>(fHeap + offset);
  *h = NodeHeader{id, length, hash, kind, 0, 0, 0, 0, 0};
  uint8* body = fHeap + offset + kNodeHeaderSize;
  if (payload && length) std::memcpy(body, payload, length);
  // The rounding bytes are cleared so that equal payloads make equal heaps.
  const uint64 pad = size - kNodeHeaderSize - length;
  if (pad) std::memset(body + length, 0, size_t(pad));
  fUsed = uint32(offset + size);

  fFreeHandle = fHandles[id].offset;
  fHandles[id] = Handle{kind, offset};
  if (kind == kObjectNode) AddToIndex(hash, offset);
  ++fNodeCount;
  return id;
}

void ProcessDatabase::FreeNode(uint32 node) {
  NodeHeader* h = Header(node);
  if (!h) return;
  if (h->kind == kObjectNode) RemoveFromIndex(h->hash, fHandles[node].offset);
  fWaste += uint32(BodySize(h->length));
  h->owner = 0;
  fHandles[node] = Handle{0, fFreeHandle};
  fFreeHandle = node;
  --fNodeCount;
}

uint32 ProcessDatabase::AddListHead(uint32 kind) {
  const uint32 head = NewNode(kind, 0, 0, nullptr);
  if (!head) return 0;
  if (!AddLink(fRoot, head, kParentLink)) {
    DeleteNode(head, Cascade::kNo);
    return 0;
  }
  return head;
}

bool ProcessDatabase::SerializeToScratch(const PreflightObjectID& id, uint32* size) {
  *size = id.GetSerializedSize();
  if (fScratchCapacity < *size) {
    const uint64 capacity = uint64(*size) + 256;
    auto* grown = static_cast<uint8*>(fAllocator->Reallocate(fScratch, size_t(capacity)));
    if (!grown) return false;
    fScratch = grown;
    fScratchCapacity = uint32(capacity);
  }
  return id.SerializeTo(fScratch, fScratchCapacity) == *size;
}

uint32 ProcessDatabase::FindSerialized(uint32 hash, uint32 size) const {
  const uint32 mask = fBucketCount - 1;
  const uint32 tag = hash & fTagMask;
  // The index holds object nodes only, and always an empty slot that ends the search.
  for (uint32 i = hash & mask;; i = (i + 1) & mask) {
    const uint32 slot = fBuckets[i];
    if (!slot) return 0;
    if ((slot & fTagMask) != tag || slot == kRemovedSlot) continue;
    const NodeHeader* h = At(OffsetOfSlot(slot));
    if (h->hash != hash || h->length != size) continue;
    if (std::memcmp(reinterpret_cast<const uint8*>(h) + kNodeHeaderSize, fScratch, size) != 0) continue;
    if (h->owner != 0) return h->owner;
  }
}

bool ProcessDatabase::PayloadIs(const NodeHeader* h, const PreflightObjectID& id) {
  // The serialized form: class, document and block size as little-endian words, then the block.
  const uint8* p = reinterpret_cast<const uint8*>(h) + kNodeHeaderSize;
  const auto word = [p](uint32 at) {
    return uint32(p[at]) | (uint32(p[at + 1]) << 8) | (uint32(p[at + 2]) << 16) | (uint32(p[at + 3]) << 24);
  };
  const uint32 block = id.GetInstanceDataSize();
  return h->length == PreflightObjectID::kSerializedHeaderSize + block && word(0) == id.GetClassID().Get() &&
         word(4) == id.GetDocumentID() && word(8) == block &&
         (block == 0 ||
          std::memcmp(p + PreflightObjectID::kSerializedHeaderSize, id.GetInstanceData(), block) == 0);
}

uint32 ProcessDatabase::FindObjectNode(const PreflightObjectID& id) {
  if (!fBuckets) return 0;
  const uint32 hash = id.GetHashWord();
  const uint32 mask = fBucketCount - 1;
  const uint32 tag = hash & fTagMask;
  // The identifier is compared with each candidate's payload where it stands, without serializing it.
  for (uint32 i = hash & mask;; i = (i + 1) & mask) {
    const uint32 slot = fBuckets[i];
    if (!slot) return 0;
    if ((slot & fTagMask) != tag || slot == kRemovedSlot) continue;
    const NodeHeader* h = At(OffsetOfSlot(slot));
    if (h->hash == hash && h->owner != 0 && PayloadIs(h, id)) return h->owner;
  }
}

uint32 ProcessDatabase::FindOrAddObjectNode(const PreflightObjectID& id) {
  if (!fBuckets) return 0;
  const uint32 hash = id.GetHashWord();
  __builtin_prefetch(&fBuckets[hash & (fBucketCount - 1)]);
  // Serialized once, for the search and for the new node's payload.
  uint32 size = 0;
  if (!SerializeToScratch(id, &size)) return 0;
  if (const uint32 found = FindSerialized(hash, size)) return found;
  return NewNode(kObjectNode, hash, size, fScratch);
}

uint32 ProcessDatabase::AddRuleResultNode(const WideString& ruleID, const IPreflightResultRecordTable* table) {
  PreflightXferStream_MemoryWrite w(PreflightXferStream_MemoryWrite::kOwnsBuffer, nullptr, 0);
  w.WriteInt32(kRuleResultTag);
  w.WriteWideString(ruleID);
  const uint32 hasTable = table ? 1 : 0;
  w.WriteInt32(hasTable);
  if (table) table->Write(w);
  if (w.HasFailed()) return 0;
  return NewNode(kRuleResultNode, w.GetHash(), w.GetSize(), w.GetBuffer());
}

uint32 ProcessDatabase::AddTimedNode(ClassID service, double due) {
  TimedPayload p{service.Get(), 0, due};
  return NewNode(kTimedNode, 0, sizeof p, &p);
}

ErrorCode ProcessDatabase::ReadObjectNode(uint32 node, PreflightObjectID& out) const {
  out = PreflightObjectID();
  if (GetStoredKind(node) != kObjectNode) return kInvalidParameterError;
  uint32 length = 0;
  const uint8* payload = Payload(node, &length);
  return out.SerializeFrom(length, payload);
}

bool ProcessDatabase::ReadRuleResultNode(uint32 node, WideString& ruleID, IPreflightResultRecordTable** table) const {
  if (table) *table = nullptr;
  if (GetStoredKind(node) != kRuleResultNode) return false;
  uint32 length = 0;
  const uint8* payload = Payload(node, &length);
  PreflightXferStream_MemoryRead r(payload, length);
  r.XferInt32Value(kRuleResultTag);
  WideString id;
  r.XferWideString(id);
  uint32 hasTable = 0;
  r.XferInt32(hasTable);
  InterfacePtr<IPreflightResultRecordTable> read;
  if (hasTable == 1 && !r.HasFailed()) {
    read.reset(static_cast<IPreflightResultRecordTable*>(
        CreateObject(kPreflightResultRecordTableBoss, kPreflightResultRecordTableIID)));
    if (!read) return false;
    read->Read(r);
  }
  if (r.HasFailed()) return false;
  ruleID = id;
  if (table) *table = read.forget();
  return true;
}

bool ProcessDatabase::ReadTimedNode(uint32 node, ClassID& service, double& due) const {
  service = kInvalidClass;
  due = 0;
  uint32 length = 0;
  const uint8* payload = Payload(node, &length);
  if (GetStoredKind(node) != kTimedNode || length < sizeof(TimedPayload)) return false;
  TimedPayload p;
  std::memcpy(&p, payload, sizeof p);
  service = ClassID(p.service);
  due = p.due;
  return true;
}

bool ProcessDatabase::IsKept(uint32 node) const {
  for (uint32 l = GetFirstInLink(node); l; l = fLinks[l].nextIn)
    if (fLinks[l].kind == kParentLink || fLinks[l].kind == kSecondaryParentLink) return true;
  return false;
}

void ProcessDatabase::DeleteNode(uint32 node, Cascade cascade) {
  if (!IsLiveNode(node)) return;
  // Depth first with an explicit stack, in the order a recursive removal would take, so a deep tree
  // cannot exhaust the call stack. A node on the stack has owner 0: a cycle of links that leads back
  // to it does not push it a second time.
  std::vector<uint32> stack{node};
  Header(node)->owner = 0;
  while (!stack.empty()) {
    const uint32 n = stack.back();
    if (const uint32 link = Header(n)->firstOut) {
      const uint32 target = fLinks[link].target;
      UnlinkAndFree(link);
      if (cascade == Cascade::kYes && Header(target)->owner != 0 && !IsKept(target)) {
        NodeHeader* t = Header(target);
        t->owner = 0;
        // Its index slot is needed once its own children are gone: fetched meanwhile.
        if (t->kind == kObjectNode) __builtin_prefetch(&fBuckets[t->hash & (fBucketCount - 1)], 1);
        stack.push_back(target);
      }
      continue;
    }
    stack.pop_back();
    while (const uint32 in = Header(n)->firstIn) UnlinkAndFree(in);
    FreeNode(n);
  }
}

// ---- Links ----------------------------------------------------------------------------------------

bool ProcessDatabase::IsLiveLink(uint32 link) const {
  return link != 0 && link < fLinkCapacity && fLinks[link].kind != 0;
}

uint32 ProcessDatabase::AddLink(uint32 source, uint32 target, uint32 kind) {
  // Kind 0 marks a free record; a link of that kind would corrupt the free list.
  if (kind == 0 || !IsLiveNode(source) || !IsLiveNode(target)) return 0;
  if (!ReserveLink()) return 0;
  const uint32 id = fFreeLink;
  LinkRecord& r = fLinks[id];
  fFreeLink = r.nextIn;
  NodeHeader* s = Header(source);
  NodeHeader* t = Header(target);
  r = LinkRecord{source, target, kind, 0, s->lastOut, 0, t->lastIn};
  if (s->lastOut)
    fLinks[s->lastOut].nextOut = id;
  else
    s->firstOut = id;
  s->lastOut = id;
  if (t->lastIn)
    fLinks[t->lastIn].nextIn = id;
  else
    t->firstIn = id;
  t->lastIn = id;
  ++fLinkCount;
  return id;
}

void ProcessDatabase::UnlinkAndFree(uint32 link) {
  LinkRecord& r = fLinks[link];
  NodeHeader* s = Header(r.source);
  NodeHeader* t = Header(r.target);
  if (r.prevOut)
    fLinks[r.prevOut].nextOut = r.nextOut;
  else
    s->firstOut = r.nextOut;
  if (r.nextOut)
    fLinks[r.nextOut].prevOut = r.prevOut;
  else
    s->lastOut = r.prevOut;
  if (r.prevIn)
    fLinks[r.prevIn].nextIn = r.nextIn;
  else
    t->firstIn = r.nextIn;
  if (r.nextIn)
    fLinks[r.nextIn].prevIn = r.prevIn;
  else
    t->lastIn = r.prevIn;
  r = LinkRecord{};
  r.nextIn = fFreeLink;
  fFreeLink = link;
  --fLinkCount;
}

void ProcessDatabase::RemoveLink(uint32 link, Cascade cascade) {
  if (!IsLiveLink(link)) return;
  const uint32 target = fLinks[link].target;
  UnlinkAndFree(link);
  if (cascade == Cascade::kYes && IsLiveNode(target) && !IsKept(target)) DeleteNode(target, Cascade::kYes);
}

void ProcessDatabase::RemoveAllOutLinks(uint32 node, Cascade cascade) {
  while (const uint32 link = GetFirstOutLink(node)) RemoveLink(link, cascade);
}

uint32 ProcessDatabase::GetFirstOutLink(uint32 node, uint32 kind) const {
  const NodeHeader* h = Header(node);
  uint32 l = h ? h->firstOut : 0;
  while (l && kind && fLinks[l].kind != kind) l = fLinks[l].nextOut;
  return l;
}

uint32 ProcessDatabase::GetNextOutLink(uint32 link, uint32 kind) const {
  if (!IsLiveLink(link)) return 0;
  uint32 l = fLinks[link].nextOut;
  while (l && kind && fLinks[l].kind != kind) l = fLinks[l].nextOut;
  return l;
}

uint32 ProcessDatabase::GetFirstInLink(uint32 node, uint32 kind) const {
  const NodeHeader* h = Header(node);
  uint32 l = h ? h->firstIn : 0;
  while (l && kind && fLinks[l].kind != kind) l = fLinks[l].nextIn;
  return l;
}

uint32 ProcessDatabase::GetNextInLink(uint32 link, uint32 kind) const {
  if (!IsLiveLink(link)) return 0;
  uint32 l = fLinks[link].nextIn;
  while (l && kind && fLinks[l].kind != kind) l = fLinks[l].nextIn;
  return l;
}

uint32 ProcessDatabase::GetLinkSource(uint32 link) const { return IsLiveLink(link) ? fLinks[link].source : 0; }
uint32 ProcessDatabase::GetLinkTarget(uint32 link) const { return IsLiveLink(link) ? fLinks[link].target : 0; }
uint32 ProcessDatabase::GetLinkKind(uint32 link) const { return IsLiveLink(link) ? fLinks[link].kind : 0; }

bool ProcessDatabase::HasLink(uint32 source, uint32 target, uint32 kind) const {
  for (uint32 l = GetFirstInLink(target, kind); l; l = GetNextInLink(l, kind))
    if (fLinks[l].source == source) return true;
  return false;
}

// ---- Diagnostics and compaction -------------------------------------------------------------------

uint32 ProcessDatabase::GetMemoryBytes() const {
  const uint64 bytes = uint64(fHeapCapacity) +
                       4 * (7 * uint64(fLinkCapacity) + 2 * (uint64(fHandleCapacity) + 8) + fBucketCount) + 8;
  return bytes > std::numeric_limits<uint32>::max() ? std::numeric_limits<uint32>::max() : uint32(bytes);
}

void ProcessDatabase::CompactIfWasteful() {
  if (fWaste <= kCompactionThreshold || fWaste <= fUsed - fWaste) return;
  uint32 to = 4;
  for (uint32 at = 4; at < fUsed;) {
    const auto* h = reinterpret_cast<const NodeHeader*>(fHeap + at);
    const uint32 size = uint32(BodySize(h->length));
    const uint32 owner = h->owner;
    if (owner != 0) {
      if (to != at) std::memmove(fHeap + to, fHeap + at, size);
      fHandles[owner].offset = to;
      to += size;
    }
    at += size;
  }
  fUsed = to;
  fWaste = 0;
  // The slots name body offsets.
  RebuildIndex();
}
