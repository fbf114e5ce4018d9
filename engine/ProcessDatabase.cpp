// The process database: node heap, handle table, hash buckets, object forms and link store of one
// process.
#include "engine/ProcessDatabase.h"

#include <sys/mman.h>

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
  // The kind in the low four bits; above them an object node's form, any other node's payload length.
  uint32 kindAndSize;
  uint32 hash;
  uint32 firstOut;
  uint32 firstIn;
};

namespace {

// Small blocks come from malloc. From 1 MiB on, a block is a mapping of its own, which grows and
// shrinks by moving its pages (mremap) rather than copying them into fresh memory: the heap and the
// tables can then grow in small steps, which bounds their unused room, without the copies and page
// faults that many steps of a copying reallocation would cost a large store.
class SystemAllocator final : public ProcessDatabase::Allocator {
 public:
  void* Allocate(size_t bytes) override {
    if (bytes > kMaxBytes) return nullptr;
    if (bytes + sizeof(Head) < kMapFrom) {
      auto* h = static_cast<Head*>(std::malloc(bytes + sizeof(Head)));
      if (!h) return nullptr;
      *h = Head{bytes, 0};
      return h + 1;
    }
    const size_t length = MappedLength(bytes);
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* h = static_cast<Head*>(p);
    *h = Head{bytes, length};
    return h + 1;
  }

  void* Reallocate(void* p, size_t bytes) override {
    if (!p) return Allocate(bytes);
    if (bytes > kMaxBytes) return nullptr;
    Head* h = static_cast<Head*>(p) - 1;
    if (h->mapped == 0) {
      if (bytes + sizeof(Head) < kMapFrom) {
        auto* grown = static_cast<Head*>(std::realloc(h, bytes + sizeof(Head)));
        if (!grown) return nullptr;
        grown->bytes = bytes;
        return grown + 1;
      }
      void* mapped = Allocate(bytes);
      if (!mapped) return nullptr;
      std::memcpy(mapped, p, std::min(h->bytes, bytes));
      std::free(h);
      return mapped;
    }
    const size_t length = MappedLength(bytes);
    if (length != h->mapped) {
      void* moved = ::mremap(h, h->mapped, length, MREMAP_MAYMOVE);
      if (moved == MAP_FAILED) return nullptr;
      h = static_cast<Head*>(moved);
      h->mapped = length;
    }
    h->bytes = bytes;
    return h + 1;
  }

  void Free(void* p) override {
    if (!p) return;
    Head* h = static_cast<Head*>(p) - 1;
    if (h->mapped)
      ::munmap(h, h->mapped);
    else
      std::free(h);
  }

 private:
  // In front of every block: its size, and the length of its mapping (0 for a block from malloc).
  struct alignas(16) Head {
    size_t bytes;
    size_t mapped;
  };
  static constexpr size_t kMapFrom = 0x100000;
  static constexpr size_t kPage = 4096;
  static constexpr size_t kMaxBytes = (size_t(1) << 40);
  static size_t MappedLength(size_t bytes) { return (bytes + sizeof(Head) + kPage - 1) & ~(kPage - 1); }
};

SystemAllocator gSystemAllocator;

constexpr uint32 kKindMask = 15;
constexpr uint32 kLinkKindShift = 30;
constexpr uint32 kLinkNodeMask = (uint32(1) << kLinkKindShift) - 1;
// Node ids go into the 30 bits of a link's source below its kind.
constexpr uint64 kMaxHandles = uint64(1) << kLinkKindShift;

// Bodies are the header and payload rounded up to whole words.
uint64 BodySize(uint64 length) { return (length + ProcessDatabase::kNodeHeaderSize + 3) & ~uint64(3); }

// Small heaps grow by 64 KiB, from 256 KiB by 256 KiB, from 1 MiB by an eighth of their size (at
// least 1 MiB): geometric growth, so the bytes copied over all growths stay proportional to the heap,
// and at most an eighth of a large heap is unused.
uint64 HeapStep(uint64 capacity) {
  if (capacity < 0x40000) return 0x10000;
  if (capacity < 0x100000) return 0x40000;
  return std::max<uint64>(0x100000, capacity / 8);
}

// The handle and link tables grow by 4096 entries, or by an eighth once that is more.
uint64 TableStep(uint64 capacity, uint32 first) { return std::max<uint64>(first, capacity / 8); }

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

uint32 FormHash(uint32 type, uint32 document, uint32 size) {
  uint64 h = (uint64(type) << 32 | document) * 0x9E3779B97F4A7C15ull;
  h ^= (h >> 29) + uint64(size) * 0xBF58476D1CE4E5B9ull;
  return uint32(h >> 32);
}

constexpr bool IsFreeHandle(uint32 handle) { return (handle & 1) != 0; }
constexpr uint32 FreeHandle(uint32 next) { return (next << 1) | 1; }
constexpr uint32 NextFreeHandle(uint32 handle) { return handle >> 1; }

struct TimedPayload {
  uint32 service;
  uint32 unused;
  double due;
};
static_assert(sizeof(TimedPayload) == 16);

}  // namespace

ProcessDatabase::ProcessDatabase(Allocator* allocator)
    : fAllocator(allocator ? allocator : &gSystemAllocator) {}

ProcessDatabase::~ProcessDatabase() { Release(); }

void ProcessDatabase::Release() {
  ++fRemovals;
  fAllocator->Free(fHeap);
  fAllocator->Free(fHandles);
  fAllocator->Free(fBuckets);
  fAllocator->Free(fLinks);
  fAllocator->Free(fForms);
  fAllocator->Free(fFormSlots);
  fHeap = nullptr;
  fHandles = nullptr;
  fBuckets = nullptr;
  fLinks = nullptr;
  fForms = nullptr;
  fFormSlots = nullptr;
  fUsed = fWaste = fHeapCapacity = 0;
  fHandleCapacity = fFreeHandle = fNodeCount = 0;
  fBucketCount = fIndexed = fRemoved = 0;
  fTagMask = 0;
  fLinkCapacity = fLinkCount = fFreeLink = 0;
  fFormCount = fFormCapacity = fFormSlotCount = 0;
  fRoot = 0;
}

bool ProcessDatabase::Create() {
  Release();
  fBuckets = static_cast<uint32*>(fAllocator->Allocate(sizeof(uint32) * kBucketCount));
  if (!fBuckets) return false;
  std::memset(fBuckets, 0, sizeof(uint32) * kBucketCount);
  fBucketCount = kBucketCount;
  fTagMask = TagMaskFor(0);
  fRoot = NewNode(kRootNode, 0, 0, 0, nullptr);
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
  if (capacity > std::numeric_limits<uint32>::max()) {
    if (needed > std::numeric_limits<uint32>::max()) return false;
    capacity = std::numeric_limits<uint32>::max() & ~uint64(3);
  }
  auto* grown = static_cast<uint8*>(fAllocator->Reallocate(fHeap, size_t(capacity)));
  if (!grown) return false;
  fHeap = grown;
  fHeapCapacity = uint32(capacity);
  // Offsets past the slots' offset bits take bits of the tag. A larger heap only narrows the tag, so
  // each slot keeps its place and its offset and loses the tag bits now taken: no body is read.
  if (const uint32 mask = TagMaskFor(capacity); mask != fTagMask) {
    if ((mask & ~fTagMask) == 0)
      NarrowTags(mask);
    else {
      fTagMask = mask;
      RebuildIndex();
    }
  }
  return true;
}

void ProcessDatabase::NarrowTags(uint32 mask) {
  // The bits leaving the tag become offset bits, which are 0 in every slot made with the wider tag:
  // the offsets stay below the old offset bits' range.
  const uint32 leaving = fTagMask & ~mask;
  for (uint32 i = 0; i < fBucketCount; ++i)
    if (fBuckets[i] != 0 && fBuckets[i] != kRemovedSlot) fBuckets[i] &= ~leaving;
  fTagMask = mask;
}

bool ProcessDatabase::ReserveHandle() {
  if (fFreeHandle) return true;
  const uint64 capacity = uint64(fHandleCapacity) + TableStep(fHandleCapacity, kHandleGrowth);
  if (capacity > kMaxHandles) return false;
  auto* grown = static_cast<Handle*>(fAllocator->Reallocate(fHandles, size_t(capacity) * sizeof(Handle)));
  if (!grown) return false;
  fHandles = grown;
  // Entry 0 is never handed out; the new entries are chained in ascending order.
  const uint32 first = fHandleCapacity ? fHandleCapacity : 1;
  if (fHandleCapacity == 0) fHandles[0] = 0;
  for (uint32 i = first; i < capacity; ++i) fHandles[i] = FreeHandle(i + 1 < capacity ? i + 1 : 0);
  fFreeHandle = first;
  fHandleCapacity = uint32(capacity);
  return true;
}

bool ProcessDatabase::ReserveLink() {
  if (fFreeLink) return true;
  const uint64 capacity = uint64(fLinkCapacity) + TableStep(fLinkCapacity, kLinkGrowth);
  if (capacity > std::numeric_limits<uint32>::max()) return false;
  auto* grown =
      static_cast<LinkRecord*>(fAllocator->Reallocate(fLinks, size_t(capacity) * sizeof(LinkRecord)));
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
    if (h->owner != 0 && (h->kindAndSize & kKindMask) == kObjectNode) AddToIndex(h->hash, at);
    at += BodySizeOf(h);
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

// ---- Object forms ---------------------------------------------------------------------------------

uint32 ProcessDatabase::FindForm(uint32 type, uint32 document, uint32 size) const {
  if (!fFormSlotCount) return kNoForm;
  const uint32 mask = fFormSlotCount - 1;
  for (uint32 i = FormHash(type, document, size) & mask;; i = (i + 1) & mask) {
    const uint32 slot = fFormSlots[i];
    if (!slot) return kNoForm;
    const Form& f = fForms[slot - 1];
    if (f.type == type && f.document == document && f.size == size) return slot - 1;
  }
}

uint32 ProcessDatabase::AddForm(uint32 type, uint32 document, uint32 size) {
  if (fFormCount >= kMaxPayloadSize) return kNoForm;
  if (fFormCount == fFormCapacity) {
    const uint64 capacity = std::max<uint64>(8, uint64(fFormCapacity) * 2);
    auto* grown = static_cast<Form*>(fAllocator->Reallocate(fForms, size_t(capacity) * sizeof(Form)));
    if (!grown) return kNoForm;
    fForms = grown;
    fFormCapacity = uint32(capacity);
  }
  // The slots stay at most half full: a table of twice the forms, made again from the forms.
  if (uint64(fFormCount + 1) * 2 > fFormSlotCount) {
    const uint32 count = std::max<uint32>(16, fFormSlotCount * 2);
    auto* slots = static_cast<uint32*>(fAllocator->Reallocate(fFormSlots, size_t(count) * sizeof(uint32)));
    if (!slots) return kNoForm;
    std::memset(slots, 0, size_t(count) * sizeof(uint32));
    fFormSlots = slots;
    fFormSlotCount = count;
    for (uint32 f = 0; f < fFormCount; ++f) {
      uint32 i = FormHash(fForms[f].type, fForms[f].document, fForms[f].size) & (count - 1);
      while (fFormSlots[i]) i = (i + 1) & (count - 1);
      fFormSlots[i] = f + 1;
    }
  }
  const uint32 form = fFormCount++;
  fForms[form] = Form{type, document, size};
  uint32 i = FormHash(type, document, size) & (fFormSlotCount - 1);
  while (fFormSlots[i]) i = (i + 1) & (fFormSlotCount - 1);
  fFormSlots[i] = form + 1;
  return form;
}

// ---- Nodes ----------------------------------------------------------------------------------------

uint32 ProcessDatabase::PayloadLength(const NodeHeader* h) const {
  const uint32 size = h->kindAndSize >> 4;
  return (h->kindAndSize & kKindMask) == kObjectNode ? fForms[size].size : size;
}

uint32 ProcessDatabase::BodySizeOf(const NodeHeader* h) const { return uint32(BodySize(PayloadLength(h))); }

ProcessDatabase::NodeHeader* ProcessDatabase::Header(uint32 node) {
  return IsLiveNode(node) ? At(fHandles[node]) : nullptr;
}

const ProcessDatabase::NodeHeader* ProcessDatabase::Header(uint32 node) const {
  return IsLiveNode(node) ? At(fHandles[node]) : nullptr;
}

const uint8* ProcessDatabase::Payload(uint32 node, uint32* length) const {
  const NodeHeader* h = Header(node);
  *length = h ? PayloadLength(h) : 0;
  return h ? reinterpret_cast<const uint8*>(h) + kNodeHeaderSize : nullptr;
}

bool ProcessDatabase::IsLiveNode(uint32 node) const {
  return node != 0 && node < fHandleCapacity && !IsFreeHandle(fHandles[node]);
}

uint32 ProcessDatabase::GetStoredKind(uint32 node) const {
  const NodeHeader* h = Header(node);
  return h ? h->kindAndSize & kKindMask : 0;
}

uint32 ProcessDatabase::NewNode(uint32 kind, uint32 hash, uint32 size, uint32 length, const void* payload) {
  static_assert(sizeof(NodeHeader) == kNodeHeaderSize);
  static_assert(sizeof(LinkRecord) == 24);
  if (kind == 0 || kind > kMaxNodeKind || size > kMaxPayloadSize || !fBuckets) return 0;
  // Everything that can fail comes first and only grows capacities, so a failure leaves the index,
  // every handle and every count as it was. An object node joins the index last, once its body and
  // its handle exist.
  if (kind == kObjectNode && !ReserveIndexSlot()) return 0;
  const uint64 bodySize = BodySize(length);
  const uint32 start = fUsed ? fUsed : 4;
  if (!ReserveHeap(uint64(start) + bodySize)) return 0;
  if (!ReserveHandle()) return 0;

  fUsed = start;
  const uint32 offset = fUsed;
  const uint32 id = fFreeHandle;
  NodeHeader* h = At(offset);
  *h = NodeHeader{id, (size << 4) | kind, hash, 0, 0};
  uint8* body = fHeap + offset + kNodeHeaderSize;
  if (payload && length) std::memcpy(body, payload, length);
  // The rounding bytes are cleared so that equal payloads make equal heaps.
  const uint64 pad = bodySize - kNodeHeaderSize - length;
  if (pad) std::memset(body + length, 0, size_t(pad));
  fUsed = uint32(offset + bodySize);

  fFreeHandle = NextFreeHandle(fHandles[id]);
  fHandles[id] = offset;
  if (kind == kObjectNode) AddToIndex(hash, offset);
  ++fNodeCount;
  return id;
}

void ProcessDatabase::FreeNode(uint32 node) {
  NodeHeader* h = Header(node);
  if (!h) return;
  if ((h->kindAndSize & kKindMask) == kObjectNode) RemoveFromIndex(h->hash, fHandles[node]);
  ++fRemovals;
  fWaste += BodySizeOf(h);
  h->owner = 0;
  fHandles[node] = FreeHandle(fFreeHandle);
  fFreeHandle = node;
  --fNodeCount;
}

uint32 ProcessDatabase::AddListHead(uint32 kind) {
  const uint32 head = NewNode(kind, 0, 0, 0, nullptr);
  if (!head) return 0;
  if (!AddLink(fRoot, head, kParentLink)) {
    DeleteNode(head, Cascade::kNo);
    return 0;
  }
  return head;
}

uint32 ProcessDatabase::FindIndexed(uint32 hash, uint32 form, const uint8* block, uint32 size) const {
  const uint32 mask = fBucketCount - 1;
  const uint32 tag = hash & fTagMask;
  const uint32 kindAndSize = (form << 4) | kObjectNode;
  // The index holds object nodes only, and always an empty slot that ends the search.
  for (uint32 i = hash & mask;; i = (i + 1) & mask) {
    const uint32 slot = fBuckets[i];
    if (!slot) return 0;
    if ((slot & fTagMask) != tag || slot == kRemovedSlot) continue;
    const NodeHeader* h = At(OffsetOfSlot(slot));
    if (h->hash != hash || h->kindAndSize != kindAndSize) continue;
    if (size && std::memcmp(reinterpret_cast<const uint8*>(h) + kNodeHeaderSize, block, size) != 0) continue;
    if (h->owner != 0) return h->owner;
  }
}

uint32 ProcessDatabase::FindObjectNode(const PreflightObjectID& id) {
  if (!fBuckets) return 0;
  const uint32 hash = id.GetHashWord();
  // The slot is fetched while the form is looked up.
  __builtin_prefetch(&fBuckets[hash & (fBucketCount - 1)]);
  const uint32 size = id.GetInstanceDataSize();
  const uint32 form = FindForm(id.GetClassID().Get(), id.GetDocumentID(), size);
  // No node has an identifier of a form never seen.
  if (form == kNoForm) return 0;
  return FindIndexed(hash, form, id.GetInstanceData(), size);
}

uint32 ProcessDatabase::FindOrAddObjectNode(const PreflightObjectID& id) {
  if (!fBuckets) return 0;
  const uint32 hash = id.GetHashWord();
  __builtin_prefetch(&fBuckets[hash & (fBucketCount - 1)]);
  const uint32 type = id.GetClassID().Get();
  const uint32 size = id.GetInstanceDataSize();
  uint32 form = FindForm(type, id.GetDocumentID(), size);
  if (form != kNoForm) {
    if (const uint32 found = FindIndexed(hash, form, id.GetInstanceData(), size)) return found;
  } else if ((form = AddForm(type, id.GetDocumentID(), size)) == kNoForm) {
    return 0;
  }
  return NewNode(kObjectNode, hash, form, size, id.GetInstanceData());
}

uint32 ProcessDatabase::AddRuleResultNode(const WideString& ruleID,
                                          const IPreflightResultRecordTable* table) {
  PreflightXferStream_MemoryWrite w(PreflightXferStream_MemoryWrite::kOwnsBuffer, nullptr, 0);
  w.WriteInt32(kRuleResultTag);
  w.WriteWideString(ruleID);
  const uint32 hasTable = table ? 1 : 0;
  w.WriteInt32(hasTable);
  if (table) table->Write(w);
  if (w.HasFailed()) return 0;
  return NewNode(kRuleResultNode, w.GetHash(), w.GetSize(), w.GetSize(), w.GetBuffer());
}

uint32 ProcessDatabase::AddTimedNode(ClassID service, double due) {
  TimedPayload p{service.Get(), 0, due};
  return NewNode(kTimedNode, 0, sizeof p, sizeof p, &p);
}

ErrorCode ProcessDatabase::ReadObjectNode(uint32 node, PreflightObjectID& out) const {
  out = PreflightObjectID();
  const NodeHeader* h = Header(node);
  if (!h || (h->kindAndSize & kKindMask) != kObjectNode) return kInvalidParameterError;
  const Form& f = fForms[h->kindAndSize >> 4];
  out = PreflightObjectID(ClassID(f.type), f.document, f.size,
                          reinterpret_cast<const uint8*>(h) + kNodeHeaderSize);
  return kSuccess;
}

bool ProcessDatabase::HoldsObject(uint32 node, const PreflightObjectID& object) const {
  const NodeHeader* h = Header(node);
  if (!h || (h->kindAndSize & kKindMask) != kObjectNode) return false;
  const Form& f = fForms[h->kindAndSize >> 4];
  const uint32 size = object.GetInstanceDataSize();
  if (ClassID(f.type) != object.GetClassID() || f.document != object.GetDocumentID() || f.size != size)
    return false;
  return size == 0 || std::memcmp(reinterpret_cast<const uint8*>(h) + kNodeHeaderSize,
                                  object.GetInstanceData(), size) == 0;
}

bool ProcessDatabase::ReadRuleResultNode(uint32 node, WideString& ruleID,
                                         IPreflightResultRecordTable** table) const {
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
  for (uint32 l = GetFirstInLink(node); l; l = fLinks[l].nextIn) {
    const uint32 kind = fLinks[l].source >> kLinkKindShift;
    if (kind == kParentLink || kind == kSecondaryParentLink) return true;
  }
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
        if ((t->kindAndSize & kKindMask) == kObjectNode)
          __builtin_prefetch(&fBuckets[t->hash & (fBucketCount - 1)], 1);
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
  return link != 0 && link < fLinkCapacity && fLinks[link].source != 0;
}

uint32 ProcessDatabase::AddLink(uint32 source, uint32 target, uint32 kind) {
  // Kind 0 marks a free record; a link of that kind would corrupt the free list.
  if (kind == 0 || kind > kMaxLinkKind || !IsLiveNode(source) || !IsLiveNode(target)) return 0;
  if (!ReserveLink()) return 0;
  const uint32 id = fFreeLink;
  fFreeLink = fLinks[id].nextIn;
  NodeHeader* s = Header(source);
  NodeHeader* t = Header(target);
  LinkRecord r{(kind << kLinkKindShift) | source, target, 0, id, 0, id};
  // A chain's first link names its last: the new link goes after it and becomes the one named.
  if (const uint32 first = s->firstOut) {
    r.prevOut = fLinks[first].prevOut;
    fLinks[r.prevOut].nextOut = id;
    fLinks[first].prevOut = id;
  } else {
    s->firstOut = id;
  }
  if (const uint32 first = t->firstIn) {
    r.prevIn = fLinks[first].prevIn;
    fLinks[r.prevIn].nextIn = id;
    fLinks[first].prevIn = id;
  } else {
    t->firstIn = id;
  }
  fLinks[id] = r;
  ++fLinkCount;
  return id;
}

void ProcessDatabase::UnlinkAndFree(uint32 link) {
  const LinkRecord r = fLinks[link];
  NodeHeader* s = Header(r.source & kLinkNodeMask);
  NodeHeader* t = Header(r.target);
  // The first link's previous is the last; a new first names it in its place, and when the last
  // goes, the first names the one before it.
  if (s->firstOut == link) {
    s->firstOut = r.nextOut;
    if (r.nextOut) fLinks[r.nextOut].prevOut = r.prevOut;
  } else {
    fLinks[r.prevOut].nextOut = r.nextOut;
    fLinks[r.nextOut ? r.nextOut : s->firstOut].prevOut = r.prevOut;
  }
  if (t->firstIn == link) {
    t->firstIn = r.nextIn;
    if (r.nextIn) fLinks[r.nextIn].prevIn = r.prevIn;
  } else {
    fLinks[r.prevIn].nextIn = r.nextIn;
    fLinks[r.nextIn ? r.nextIn : t->firstIn].prevIn = r.prevIn;
  }
  fLinks[link] = LinkRecord{};
  fLinks[link].nextIn = fFreeLink;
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
  while (l && kind && fLinks[l].source >> kLinkKindShift != kind) l = fLinks[l].nextOut;
  return l;
}

uint32 ProcessDatabase::GetNextOutLink(uint32 link, uint32 kind) const {
  if (!IsLiveLink(link)) return 0;
  uint32 l = fLinks[link].nextOut;
  while (l && kind && fLinks[l].source >> kLinkKindShift != kind) l = fLinks[l].nextOut;
  return l;
}

uint32 ProcessDatabase::GetFirstInLink(uint32 node, uint32 kind) const {
  const NodeHeader* h = Header(node);
  uint32 l = h ? h->firstIn : 0;
  while (l && kind && fLinks[l].source >> kLinkKindShift != kind) l = fLinks[l].nextIn;
  return l;
}

uint32 ProcessDatabase::GetNextInLink(uint32 link, uint32 kind) const {
  if (!IsLiveLink(link)) return 0;
  uint32 l = fLinks[link].nextIn;
  while (l && kind && fLinks[l].source >> kLinkKindShift != kind) l = fLinks[l].nextIn;
  return l;
}

uint32 ProcessDatabase::GetLinkSource(uint32 link) const {
  return IsLiveLink(link) ? fLinks[link].source & kLinkNodeMask : 0;
}
uint32 ProcessDatabase::GetLinkTarget(uint32 link) const {
  return IsLiveLink(link) ? fLinks[link].target : 0;
}
uint32 ProcessDatabase::GetLinkKind(uint32 link) const {
  return IsLiveLink(link) ? fLinks[link].source >> kLinkKindShift : 0;
}

bool ProcessDatabase::HasLink(uint32 source, uint32 target, uint32 kind) const {
  for (uint32 l = GetFirstInLink(target, kind); l; l = GetNextInLink(l, kind))
    if ((fLinks[l].source & kLinkNodeMask) == source) return true;
  return false;
}

// ---- Diagnostics and compaction -------------------------------------------------------------------

uint32 ProcessDatabase::GetMemoryBytes() const {
  const uint64 bytes = uint64(fHeapCapacity) + sizeof(Handle) * uint64(fHandleCapacity) +
                       sizeof(LinkRecord) * uint64(fLinkCapacity) + sizeof(uint32) * uint64(fBucketCount) +
                       sizeof(Form) * uint64(fFormCapacity) + sizeof(uint32) * uint64(fFormSlotCount);
  return bytes > std::numeric_limits<uint32>::max() ? std::numeric_limits<uint32>::max() : uint32(bytes);
}

void ProcessDatabase::CompactLinks(uint32 minFree) {
  const uint32 free = fLinkCapacity ? fLinkCapacity - 1 - fLinkCount : 0;
  if (free <= minFree) return;
  // New ids in the order of the old ones: a record moves only down, onto one already moved or free.
  auto* renumbered = static_cast<uint32*>(fAllocator->Allocate(size_t(fLinkCapacity) * sizeof(uint32)));
  if (!renumbered) return;
  renumbered[0] = 0;
  uint32 next = 1;
  for (uint32 l = 1; l < fLinkCapacity; ++l) renumbered[l] = fLinks[l].source != 0 ? next++ : 0;
  for (uint32 l = 1; l < fLinkCapacity; ++l) {
    if (!renumbered[l]) continue;
    const LinkRecord r = fLinks[l];
    fLinks[renumbered[l]] = LinkRecord{r.source,
                                       r.target,
                                       renumbered[r.nextOut],
                                       renumbered[r.prevOut],
                                       renumbered[r.nextIn],
                                       renumbered[r.prevIn]};
  }
  for (uint32 at = 4; at < fUsed;) {
    NodeHeader* h = At(at);
    if (h->owner != 0) {
      h->firstOut = renumbered[h->firstOut];
      h->firstIn = renumbered[h->firstIn];
    }
    at += BodySizeOf(h);
  }
  fAllocator->Free(renumbered);
  // What is left is one growth step of room, in whole steps.
  const uint64 capacity = (uint64(next) + kLinkGrowth + kLinkGrowth - 1) / kLinkGrowth * kLinkGrowth;
  if (capacity < fLinkCapacity) {
    if (auto* shrunk =
            static_cast<LinkRecord*>(fAllocator->Reallocate(fLinks, size_t(capacity) * sizeof(LinkRecord)))) {
      fLinks = shrunk;
      fLinkCapacity = uint32(capacity);
    }
  }
  for (uint32 l = next; l < fLinkCapacity; ++l) {
    fLinks[l] = LinkRecord{};
    fLinks[l].nextIn = l + 1 < fLinkCapacity ? l + 1 : 0;
  }
  fFreeLink = next < fLinkCapacity ? next : 0;
}

void ProcessDatabase::CompactAtRest() {
  CompactLinks(kLinkCompactionThreshold);
  CompactHeap();
  // More than two growth steps of room (after a compaction, say) go back, one step is kept: a
  // working store keeps its room, since giving it back and growing again costs page faults.
  const uint64 step = HeapStep(fUsed);
  if (uint64(fHeapCapacity) <= uint64(fUsed) + 2 * step) return;
  const uint64 capacity = (uint64(fUsed) + step + 0xFFFF) & ~uint64(0xFFFF);
  if (capacity >= fHeapCapacity) return;
  if (auto* shrunk = static_cast<uint8*>(fAllocator->Reallocate(fHeap, size_t(capacity)))) {
    fHeap = shrunk;
    fHeapCapacity = uint32(capacity);
    // The slots' offset bits follow the capacity.
    if (const uint32 mask = TagMaskFor(capacity); mask != fTagMask) {
      fTagMask = mask;
      RebuildIndex();
    }
  }
}

void ProcessDatabase::CompactIfWasteful() {
  // Past a quarter of the live links: one growth of the table (an eighth) after a compaction that
  // left one step of room does not bring the next compaction.
  CompactLinks(std::max(kLinkCompactionThreshold, fLinkCount / 4));
  CompactHeap();
}

void ProcessDatabase::CompactHeap() {
  if (fWaste <= kCompactionThreshold || fWaste <= fUsed - fWaste) return;
  uint32 to = 4;
  for (uint32 at = 4; at < fUsed;) {
    NodeHeader* h = At(at);
    const uint32 size = BodySizeOf(h);
    const uint32 owner = h->owner;
    if (owner != 0) {
      if (to != at) std::memmove(fHeap + to, fHeap + at, size);
      fHandles[owner] = to;
      to += size;
    }
    at += size;
  }
  fUsed = to;
  fWaste = 0;
  // The slots name body offsets.
  RebuildIndex();
}
