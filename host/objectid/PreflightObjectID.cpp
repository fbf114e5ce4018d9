// The preflight object identifier: storage, order, hash word and the serialized and stream forms.
#include "host/PreflightObjectID.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/IQRStream.h"

namespace {

// Holds an identifier made of a class, a document number and a block of instance data, and turns
// it into bytes and back. Blocks of up to kInlineSize bytes sit in fInline and longer ones in
// fHeap; fSize tells which is in use. Copies and new data go through Assign, which sets storage
// and size but not the hash, so its callers either copy fHash or call Rehash. ReadWrite puts a tag
// and a size around the SerializeTo form, and on reading passes the bytes to SerializeFrom, which
// checks them before it changes the identifier.
void PutWord(uint8* at, uint32 v) {
  at[0] = uint8(v);
  at[1] = uint8(v >> 8);
  at[2] = uint8(v >> 16);
  at[3] = uint8(v >> 24);
}

uint32 GetWord(const uint8* at) {
  return uint32(at[0]) | (uint32(at[1]) << 8) | (uint32(at[2]) << 16) | (uint32(at[3]) << 24);
}

// FNV-1a steps from 0 and a final avalanche, so the nil identifier (all zero, no block) hashes to 0
// and a default-constructed identifier needs no computation.
uint32 HashStep(uint32 h, uint8 b) { return (h ^ b) * 16777619u; }

// Feeds the low byte first, as PutWord does, so the hash does not depend on the machine's byte
// order: 0x0102 goes in as 02, 01, 00, 00.
uint32 HashWord(uint32 h, uint32 w) {
  for (int shift = 0; shift < 32; shift += 8) h = HashStep(h, uint8(w >> shift));
  return h;
}

uint32 Avalanche(uint32 h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

}  // namespace

PreflightObjectID::PreflightObjectID(ClassID type, uint32 document, uint32 size, const void* bytes) {
  // An oversized block leaves the members at their defaults, without the class or the document.
  // SetInstanceData applies the same limit but reports it.
  if (size > kMaxInstanceDataSize) return;
  fClass = type;
  fDocument = document;
  // Comes last because it rehashes over the class and document set above.
  SetInstanceData(size, bytes);
}

PreflightObjectID::PreflightObjectID(const PreflightObjectID& other)
    : fClass(other.fClass), fDocument(other.fDocument), fHash(other.fHash) {
  Assign(other.Data(), other.fSize);
}

PreflightObjectID::PreflightObjectID(PreflightObjectID&& other) noexcept
    : fClass(other.fClass), fDocument(other.fDocument), fHash(other.fHash), fSize(other.fSize),
      fHeap(std::move(other.fHeap)) {
  // Inline bytes do not travel with fHeap, and they must be copied before Clear sets the other
  // size to 0.
  if (fSize <= kInlineSize) std::memcpy(fInline, other.fInline, fSize);
  other.Clear();
}

PreflightObjectID& PreflightObjectID::operator=(const PreflightObjectID& other) {
  if (this == &other) return *this;
  // Goes first because allocating a long block can throw; until then no member has changed, so a
  // failed copy leaves this identifier whole.
  Assign(other.Data(), other.fSize);
  fClass = other.fClass;
  fDocument = other.fDocument;
  fHash = other.fHash;
  return *this;
}

PreflightObjectID& PreflightObjectID::operator=(PreflightObjectID&& other) noexcept {
  if (this == &other) return *this;
  fClass = other.fClass;
  fDocument = other.fDocument;
  fHash = other.fHash;
  fSize = other.fSize;
  fHeap = std::move(other.fHeap);
  if (fSize <= kInlineSize) std::memcpy(fInline, other.fInline, fSize);
  other.Clear();
  return *this;
}

// Returns to the nil identifier, whose hash is 0 by construction. Old inline bytes stay in place
// but are out of reach with fSize at 0.
void PreflightObjectID::Clear() {
  fClass = kInvalidClass;
  fDocument = 0;
  fHash = 0;
  fSize = 0;
  fHeap.reset();
}

void PreflightObjectID::Assign(const uint8* bytes, uint32 size) {
  if (size > kInlineSize) {
    // A new block first: `bytes` may be this identifier's own heap block.
    std::unique_ptr<uint8[]> block(new uint8[size]);
    // A null pointer with a size asks for a block of that many zero bytes; the inline branch does
    // the same.
    if (bytes)
      std::memcpy(block.get(), bytes, size);
    else
      std::memset(block.get(), 0, size);
    fHeap = std::move(block);
  } else {
    // The source may be fInline itself, hence memmove. It may also lie in the heap block, so that
    // is released only after the copy.
    if (bytes && size)
      std::memmove(fInline, bytes, size);
    else if (size)
      std::memset(fInline, 0, size);
    fHeap.reset();
  }
  fSize = size;
}

bool PreflightObjectID::SetInstanceData(uint32 size, const void* bytes) {
  if (size > kMaxInstanceDataSize) return false;
  Assign(static_cast<const uint8*>(bytes), size);
  Rehash();
  return true;
}

// The block's size is not mixed in. With class 0 and document 0, zero bytes keep the hash at 0
// however many there are, so equal hashes do not prove equal identifiers.
void PreflightObjectID::Rehash() {
  uint32 h = HashWord(0, fClass.Get());
  h = HashWord(h, fDocument);
  const uint8* data = Data();
  for (uint32 i = 0; i < fSize; ++i) h = HashStep(h, data[i]);
  fHash = Avalanche(h);
}

uint32 PreflightObjectID::SerializeTo(void* buffer, uint32 capacity) const {
  const uint32 size = GetSerializedSize();
  if (!buffer || capacity < size) return 0;
  auto* out = static_cast<uint8*>(buffer);
  PutWord(out, fClass.Get());
  PutWord(out + 4, fDocument);
  PutWord(out + 8, GetInstanceDataSize());
  if (fSize) std::memcpy(out + kSerializedHeaderSize, Data(), fSize);
  return size;
}

ErrorCode PreflightObjectID::SerializeFrom(uint32 size, const void* bytes) {
  if (!bytes || size < kSerializedHeaderSize) return kCorruptDataError;
  const auto* in = static_cast<const uint8*>(bytes);
  const uint32 blockSize = GetWord(in + 8);
  // The sizes must agree exactly, so trailing bytes are refused as well as missing ones. The
  // subtraction cannot wrap, since shorter input was turned away above.
  if (blockSize > kMaxInstanceDataSize || blockSize != size - kSerializedHeaderSize) return kCorruptDataError;
  Assign(in + kSerializedHeaderSize, blockSize);
  fClass = ClassID(GetWord(in));
  fDocument = GetWord(in + 4);
  Rehash();
  return kSuccess;
}

void PreflightObjectID::ReadWrite(IQRStream* s) {
  if (!s) return;
  if (s->IsWriting()) {
    uint32 tag = kPreflightObjectIDTag;
    uint32 size = GetSerializedSize();
    std::vector<uint8> bytes(size);
    SerializeTo(bytes.data(), size);
    s->XferInt32(tag);
    s->XferInt32(size);
    s->XferBytes(bytes.data(), bytes.size());
    return;
  }
  uint32 tag = 0;
  uint32 size = 0;
  s->XferInt32(tag);
  if (!s->IsOk()) return;
  if (tag != kPreflightObjectIDTag) {
    s->SetFailure(StreamState::kCorrupt, "preflight object identifier: expected the tag 'pobj'");
    return;
  }
  s->XferInt32(size);
  if (!s->IsOk()) return;
  // Checked before the vector is made, so a corrupt size cannot cause a huge allocation.
  if (size < kSerializedHeaderSize || size > kSerializedHeaderSize + kMaxInstanceDataSize ||
      size > s->GetRemaining()) {
    s->SetFailure(StreamState::kCorrupt,
                  "preflight object identifier: serialized size " + std::to_string(size) + " is out of range");
    return;
  }
  std::vector<uint8> bytes(size);
  s->XferBytes(bytes.data(), bytes.size());
  if (!s->IsOk()) return;
  if (SerializeFrom(size, bytes.data()) != kSuccess) {
    s->SetFailure(StreamState::kCorrupt,
                  "preflight object identifier: instance-data size does not match the serialized size");
  }
}

bool operator==(const PreflightObjectID& a, const PreflightObjectID& b) {
  return a.fClass == b.fClass && a.fDocument == b.fDocument && a.fSize == b.fSize &&
         (a.fSize == 0 || std::memcmp(a.Data(), b.Data(), a.fSize) == 0);
}

// Compares class, document, block size and only then the bytes, so a shorter block sorts first
// whatever it holds: FF comes before 00 00. The result is equal exactly when operator== is true.
std::strong_ordering operator<=>(const PreflightObjectID& a, const PreflightObjectID& b) {
  if (auto c = a.fClass.Get() <=> b.fClass.Get(); c != 0) return c;
  if (auto c = a.fDocument <=> b.fDocument; c != 0) return c;
  if (auto c = a.fSize <=> b.fSize; c != 0) return c;
  const int m = a.fSize == 0 ? 0 : std::memcmp(a.Data(), b.Data(), a.fSize);
  return m < 0 ? std::strong_ordering::less : m > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}
