// The identity of one preflight object: its object type, the preflight document number of the
// document it lies in, and a block of instance data that locates it there. The host carries the
// block without looking inside; the object models decide its layout.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <memory>

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/Types.h"

class IQRStream;

// The tag in front of an identifier's serialized size and bytes wherever it is streamed.
constexpr uint32 kPreflightObjectIDTag = FourCC("pobj");

class QUILL_HOST_API PreflightObjectID {
 public:
  // Larger blocks are refused: every kind of object is located by a few words.
  static constexpr uint32 kMaxInstanceDataSize = 0xFFFF;
  // Class, document and instance-data size words in front of the instance data.
  static constexpr uint32 kSerializedHeaderSize = 12;

  // The nil identifier: no type, no document, no instance data.
  PreflightObjectID() = default;
  // Copies `size` bytes from `bytes` (zero bytes when `bytes` is nil). A size above
  // kMaxInstanceDataSize gives the nil identifier.
  PreflightObjectID(ClassID type, uint32 document, uint32 size, const void* bytes);
  PreflightObjectID(const PreflightObjectID& other);
  PreflightObjectID(PreflightObjectID&& other) noexcept;
  PreflightObjectID& operator=(const PreflightObjectID& other);
  PreflightObjectID& operator=(PreflightObjectID&& other) noexcept;
  ~PreflightObjectID() = default;

  ClassID GetClassID() const { return fClass; }
  // The preflight manager's number of the document (from 1); 0 for none.
  uint32 GetDocumentID() const { return fDocument; }
  // Nil when the block is empty.
  const uint8* GetInstanceData() const { return fSize ? Data() : nullptr; }
  uint32 GetInstanceDataSize() const { return fSize; }
  // Replaces the block (zero bytes when `bytes` is nil). Answers false and changes nothing for a
  // size above kMaxInstanceDataSize.
  bool SetInstanceData(uint32 size, const void* bytes);

  // True for an identifier that names no object (no type).
  bool IsNil() const { return !fClass.IsValid(); }

  // A hash of type, document and block, kept with the identifier: equal identifiers have equal
  // words, and the word is the same in every run.
  uint32 GetHashWord() const { return fHash; }

  // The serialized form: u32 class, u32 document, u32 block size, the block (little-endian).
  uint32 GetSerializedSize() const { return kSerializedHeaderSize + GetInstanceDataSize(); }
  // Writes the serialized form into `buffer`; answers the bytes written, or 0 (writing nothing) when
  // `capacity` is smaller than GetSerializedSize().
  uint32 SerializeTo(void* buffer, uint32 capacity) const;
  // Rebuilds the identifier from exactly `size` serialized bytes. A block that is cut short, too
  // long or larger than kMaxInstanceDataSize answers kCorruptDataError and leaves it unchanged.
  ErrorCode SerializeFrom(uint32 size, const void* bytes);

  // The host stream form: the tag 'pobj', the serialized size, the serialized bytes. A bad tag or
  // block marks a reading stream corrupt and leaves the identifier unchanged.
  void ReadWrite(IQRStream* s);

  // Identifiers order by type, then document, then block size, then block bytes.
  friend bool operator==(const PreflightObjectID& a, const PreflightObjectID& b);
  friend std::strong_ordering operator<=>(const PreflightObjectID& a, const PreflightObjectID& b);

 private:
  // The common kinds (4 to 36 bytes) are kept inside the object; larger blocks on the heap.
  static constexpr uint32 kInlineSize = 36;

  uint8* Data() { return fSize <= kInlineSize ? fInline : fHeap.get(); }
  const uint8* Data() const { return fSize <= kInlineSize ? fInline : fHeap.get(); }
  // Copies `size` bytes (zeros for nil); `bytes` may point into this identifier's own block.
  void Assign(const uint8* bytes, uint32 size);
  // Back to the nil identifier (what a moved-from identifier becomes).
  void Clear();
  void Rehash();

  ClassID fClass;
  uint32 fDocument = 0;
  uint32 fHash = 0;
  uint32 fSize = 0;
  uint8 fInline[kInlineSize] = {};
  std::unique_ptr<uint8[]> fHeap;
};

template <>
struct std::hash<PreflightObjectID> {
  std::size_t operator()(const PreflightObjectID& id) const noexcept { return id.GetHashWord(); }
};
