// Typed little-endian transfers shared by every host stream, and the streams over memory.
#include "host/MemoryStream.h"

#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "host/IDataBase.h"

namespace {

std::string BytesText(size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

// An invalid UID is answered before the table is searched, so an entry keyed by it has no effect.
// A UID without an entry comes back unchanged under kKeep and as kInvalidUID otherwise.
UID UIDRemap::Map(UID from) const {
  if (!from.IsValid()) return kInvalidUID;
  if (auto it = map.find(from); it != map.end()) return it->second;
  return unmapped == Unmapped::kKeep ? from : kInvalidUID;
}

// When writing, the count goes out unchecked. When reading, the value lands in a local first, so
// the caller's count changes only after both checks pass.
bool IQRStream::XferCount(int32& count, size_t elementSize, const char* what) {
  int32 value = count;
  XferInt32(value);
  if (!IsOk()) return false;
  if (IsWriting()) return true;
  if (value < 0) {
    SetFailure(StreamState::kCorrupt, "negative count " + std::to_string(value) + " of " + what);
    return false;
  }
  // Divide rather than multiply so that a huge count cannot wrap around.
  if (elementSize > 0 && size_t(value) > GetRemaining() / elementSize) {
    // With 12 bytes left and 4-byte elements at most 12 / 4 = 3 fit, so a count of 5 is refused as
    // needing 20 bytes.
    SetFailure(StreamState::kCorrupt, "count " + std::to_string(value) + " of " + what + " needs " +
                                          BytesText(size_t(value) * elementSize) + ", " +
                                          std::to_string(GetRemaining()) + " left");
    return false;
  }
  count = value;
  return true;
}

// The returned pointer carries its own reference, which the caller has to release.
IQRUnknown* CQRStreamBase::QueryInterface(IID iid) const {
  if (iid != kQRStreamIID) return nullptr;
  AddRef();
  return const_cast<CQRStreamBase*>(this);
}

void CQRStreamBase::AddRef() const { fRefCount.fetch_add(1, std::memory_order_relaxed); }

// The last Release deletes the stream, so it must have been made with new once it is reference
// counted. Acquire-release ordering lets the deleting thread see what other threads wrote before
// they let go.
void CQRStreamBase::Release() const {
  if (fRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// The first failure sticks: later ones are dropped, so the message keeps naming the original cause
// and its offset.
void CQRStreamBase::SetFailure(StreamState state, const std::string& what) {
  if (!IsOk() || state == StreamState::kOk) return;
  fState = state;
  fFailure = "offset " + std::to_string(fOffsetBase + fPosition) + ": " + what;
}

bool CQRStreamBase::Transfer(uint8* bytes, size_t count, const char* what) {
  if (!IsOk()) return false;
  if (fReading) {
    const size_t left = GetRemaining();
    // `count > left` rather than `position + count > size`: the sum could wrap.
    if (count > left) {
      SetFailure(StreamState::kEndOfStream,
                 "expected " + BytesText(count) + " of " + what + ", " + std::to_string(left) + " left");
      return false;
    }
    // A nil target skips the bytes.
    if (count > 0 && bytes) ReadRaw(bytes, count);
    // Advances only after ReadRaw, because MemoryReadStream copies from fPosition. A refused read
    // leaves the position at the start of the item, which is the offset the failure names.
    fPosition += count;
    return true;
  }
  if (bytes) {
    if (!WriteRaw(bytes, count, what)) return false;
    fPosition += count;
    return true;
  }
  // A nil source writes zero bytes of the given count.
  static constexpr uint8 kZeros[256] = {};
  // A count of 600 goes out as 256, 256 and 88 zero bytes.
  for (size_t left = count; left > 0;) {
    const size_t n = left < sizeof kZeros ? left : sizeof kZeros;
    if (!WriteRaw(kZeros, n, what)) return false;
    fPosition += n;
    left -= n;
  }
  return true;
}

// Moves the value's bits through an unsigned integer of the same size and shifts them out lowest
// byte first, so the stream does not depend on the machine's byte order: 0x01020304 is written as
// 04 03 02 01. A failed read leaves `v` as it was.
template <class T>
void CQRStreamBase::XferScalar(T& v, const char* what) {
  static_assert(std::is_trivially_copyable_v<T>);
  using U = std::conditional_t<sizeof(T) == 1, uint8,
                               std::conditional_t<sizeof(T) == 2, uint16,
                                                  std::conditional_t<sizeof(T) == 4, uint32, uint64>>>;
  uint8 image[sizeof(T)];
  if (IsWriting()) {
    U u = std::bit_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) image[i] = uint8(u >> (8 * i));
    Transfer(image, sizeof(T), what);
    return;
  }
  if (!Transfer(image, sizeof(T), what)) return;
  U u = 0;
  for (size_t i = 0; i < sizeof(T); ++i) u = U(u | (U(image[i]) << (8 * i)));
  v = std::bit_cast<T>(u);
}

void CQRStreamBase::XferByte(uint8& v) { XferScalar(v, "byte"); }

// Goes through a byte because a bool may hold only 0 or 1, while a stream can hold anything; every
// non-zero byte reads as true.
void CQRStreamBase::XferBool(bool& v) {
  uint8 b = v ? 1 : 0;
  XferScalar(b, "bool");
  if (IsReading() && IsOk()) v = b != 0;
}

void CQRStreamBase::XferBool16(bool16& v) { XferScalar(v, "bool16"); }
void CQRStreamBase::XferInt16(int16& v) { XferScalar(v, "int16"); }
void CQRStreamBase::XferInt32(int32& v) { XferScalar(v, "int32"); }
void CQRStreamBase::XferInt32(uint32& v) { XferScalar(v, "uint32"); }
void CQRStreamBase::XferInt64(int64& v) { XferScalar(v, "int64"); }
void CQRStreamBase::XferReal(double& v) { XferScalar(v, "real"); }

void CQRStreamBase::XferBytes(void* bytes, size_t count) {
  if (count == 0) return;
  Transfer(static_cast<uint8*>(bytes), count, "raw data");
}

// Writing sends the UID as it stands; the remap applies to reading only. The check comes after the
// remap, so it tests the mapped UID and not the stored one.
void CQRStreamBase::XferReference(UID& uid) {
  uint32 value = uid.Get();
  XferScalar(value, "UID");
  if (!IsReading() || !IsOk()) return;
  uid = fRemap ? fRemap->Map(UID(value)) : UID(value);
  // An invalid UID skips the check, so a reference that is nil or dropped by the map reads as
  // kInvalidUID without failing the stream.
  if (fReferenceCheck && uid.IsValid() && !fReferenceCheck->IsValidUID(uid)) {
    // The offset named is the reference's own.
    fPosition -= sizeof value;
    SetFailure(StreamState::kCorrupt, "UID " + std::to_string(uid.Get()) + " names no object");
    fPosition += sizeof value;
    uid = kInvalidUID;
  }
}

// fData points into fOwned, so fOwned has to be initialised first and must not be resized
// afterwards.
MemoryReadStream::MemoryReadStream(std::vector<uint8> bytes)
    : CQRStreamBase(true), fOwned(std::move(bytes)), fData(fOwned.data()), fSize(fOwned.size()) {}

// The bytes are not copied: the caller's buffer must outlive the stream. A null pointer counts as
// size 0 whatever `size` says.
MemoryReadStream::MemoryReadStream(const uint8* bytes, size_t size)
    : CQRStreamBase(true), fData(bytes), fSize(bytes ? size : 0) {}

// Has no bounds check of its own; Transfer has already compared `count` with what is left.
void MemoryReadStream::ReadRaw(void* out, size_t count) { std::memcpy(out, fData + fPosition, count); }

bool MemoryWriteStream::WriteRaw(const void* in, size_t count, const char*) {
  const auto* p = static_cast<const uint8*>(in);
  fBytes.insert(fBytes.end(), p, p + count);
  return true;
}
