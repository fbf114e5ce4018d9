// The writer and reader of the engine's in-memory transfer stream.
#include "engine/PreflightXferStream.h"

#include <cstring>
#include <limits>
#include <new>

#include "host/QRString.h"
#include "host/WideString.h"

PreflightXferStream::~PreflightXferStream() = default;

void PreflightXferStream::Fail(std::string message) {
  if (fFailed) return;
  fFailed = true;
  fFailure = std::move(message);
}

// ---- Writer ---------------------------------------------------------------------------------------

PreflightXferStream_MemoryWrite::PreflightXferStream_MemoryWrite(uint32 flags, void* buffer, uint32 capacity)
    : fFlags(flags) {
  if (fFlags & kCountOnly) return;
  if (fFlags & kOwnsBuffer) {
    fBuffer = new (std::nothrow) uint8[kInitialOwnedCapacity];
    if (!fBuffer) {
      Fail("transfer stream: cannot allocate its first 1024 bytes");
      return;
    }
    fCapacity = kInitialOwnedCapacity;
    return;
  }
  fBuffer = static_cast<uint8*>(buffer);
  fCapacity = fBuffer ? capacity : 0;
}

PreflightXferStream_MemoryWrite::~PreflightXferStream_MemoryWrite() {
  if ((fFlags & kOwnsBuffer) && !(fFlags & kCountOnly)) delete[] fBuffer;
}

void PreflightXferStream_MemoryWrite::WriteBytes(const void* bytes, uint32 count) {
  if (HasFailed()) return;
  // 64-bit sums: a position near 4 GiB plus a large count must not wrap into a small number.
  const uint64 end = uint64(fPosition) + count;
  if (end > std::numeric_limits<uint32>::max()) {
    Fail("transfer stream: writing " + std::to_string(count) + " bytes at offset " + std::to_string(fPosition) +
         " exceeds 4 GiB");
    return;
  }
  if (fFlags & kCountOnly) {
    fPosition = uint32(end);
    return;
  }
  if (end > fCapacity) {
    if (!(fFlags & kOwnsBuffer)) {
      Fail("transfer stream: buffer of " + std::to_string(fCapacity) + " bytes is full at offset " +
           std::to_string(fPosition));
      return;
    }
    // Room for this write, one more kilobyte and the old capacity again, so a growing record table
    // is copied only a few times.
    const uint64 grown = uint64(count) + kInitialOwnedCapacity + fCapacity;
    if (grown > std::numeric_limits<uint32>::max()) {
      Fail("transfer stream: cannot grow beyond 4 GiB");
      return;
    }
    uint8* bigger = new (std::nothrow) uint8[grown];
    if (!bigger) {
      Fail("transfer stream: cannot allocate " + std::to_string(grown) + " bytes");
      return;
    }
    if (fPosition) std::memcpy(bigger, fBuffer, fPosition);
    delete[] fBuffer;
    fBuffer = bigger;
    fCapacity = uint32(grown);
  }
  if (count) {
    if (bytes)
      std::memcpy(fBuffer + fPosition, bytes, count);
    else
      std::memset(fBuffer + fPosition, 0, count);
  }
  fPosition = uint32(end);
}

void PreflightXferStream_MemoryWrite::WriteInt32(const uint32& value) { WriteBytes(&value, sizeof value); }

void PreflightXferStream_MemoryWrite::WriteDouble(const double& value) {
  // Stored values are float-exact, so what is read back compares equal however often it is copied.
  const double rounded = double(float(value));
  WriteBytes(&rounded, sizeof rounded);
}

void PreflightXferStream_MemoryWrite::WriteQRString(const QRString& s) {
  if (s.IsNull())
    WriteUnits(std::u16string());
  else
    WriteUnits(s.Units());
  const uint32 translatable = s.IsTranslatable() ? 1 : 0;
  const uint32 translated = s.HasTranslated() ? 1 : 0;
  WriteInt32(translatable);
  WriteInt32(translated);
}

void PreflightXferStream_MemoryWrite::WriteWideString(const WideString& s) { WriteUnits(s.Units()); }

void PreflightXferStream_MemoryWrite::WriteUnits(const std::u16string& units) {
  if (units.size() > (std::numeric_limits<uint32>::max() - 4) / 2) {
    Fail("transfer stream: string too long");
    return;
  }
  const uint32 count = uint32(units.size());
  WriteInt32(count);
  WriteBytes(units.data(), count * 2);
}

uint32 PreflightXferStream_MemoryWrite::GetHash() const {
  uint32 h = 0;
  if (!fBuffer) return h;
  for (uint32 i = 0; i < fPosition; ++i) h = h * 123u + fBuffer[i];
  return h;
}

// ---- Reader ---------------------------------------------------------------------------------------

PreflightXferStream_MemoryRead::PreflightXferStream_MemoryRead(const void* buffer, uint32 size)
    : fBuffer(static_cast<const uint8*>(buffer)), fSize(buffer ? size : 0) {}

bool PreflightXferStream_MemoryRead::CanRead(uint64 count, const char* what) {
  if (HasFailed()) return false;
  // Compared in 64 bits: position + a count read from the data itself must not wrap.
  if (uint64(fPosition) + count <= fSize) return true;
  Fail(std::string("transfer stream: ") + what + " needs " + std::to_string(count) + " bytes at offset " +
       std::to_string(fPosition) + ", " + std::to_string(fSize - fPosition) + " left");
  return false;
}

void PreflightXferStream_MemoryRead::XferBytes(void* bytes, uint32 count) {
  if (!CanRead(count, "raw bytes")) return;
  if (bytes && count) std::memcpy(bytes, fBuffer + fPosition, count);
  fPosition += count;
}

void PreflightXferStream_MemoryRead::XferInt32Value(uint32) {
  if (!CanRead(4, "a tag")) return;
  fPosition += 4;
}

void PreflightXferStream_MemoryRead::XferInt32(uint32& value) {
  if (!CanRead(sizeof value, "a 32-bit value")) return;
  std::memcpy(&value, fBuffer + fPosition, sizeof value);
  fPosition += sizeof value;
}

void PreflightXferStream_MemoryRead::XferDouble(double& value) {
  if (!CanRead(sizeof value, "a double")) return;
  std::memcpy(&value, fBuffer + fPosition, sizeof value);
  fPosition += sizeof value;
}

bool PreflightXferStream_MemoryRead::ReadUnits(std::u16string* units, uint64 after, const char* what) {
  if (!CanRead(4, what)) return false;
  uint32 count = 0;
  std::memcpy(&count, fBuffer + fPosition, sizeof count);
  const uint64 bytes = uint64(count) * 2;
  // The units must leave `after` bytes behind them: a string is always followed by more data.
  if (uint64(fPosition) + 4 + bytes + after > fSize) {
    Fail(std::string("transfer stream: ") + what + " of " + std::to_string(count) + " units at offset " +
         std::to_string(fPosition) + " runs past the end (" + std::to_string(fSize - fPosition) + " bytes left)");
    return false;
  }
  fPosition += 4;
  units->resize(count);
  if (count) std::memcpy(units->data(), fBuffer + fPosition, size_t(bytes));
  fPosition += uint32(bytes);
  return true;
}

void PreflightXferStream_MemoryRead::XferQRString(QRString& s) {
  std::u16string units;
  // All or nothing: the units and both flags must be there before the string is touched.
  if (!ReadUnits(&units, 8, "a string")) return;
  uint32 translatable = 0;
  uint32 translated = 0;
  XferInt32(translatable);
  XferInt32(translated);
  s.SetXString(units.data(), int32(units.size()));
  s.SetTranslatable(translatable != 0);
  // Both flags are taken as stored, so a string read into a reused object keeps no old flag.
  s.SetTranslated(translated != 0);
}

void PreflightXferStream_MemoryRead::XferWideString(WideString& s) {
  std::u16string units;
  if (!ReadUnits(&units, 1, "a wide string")) return;
  s.SetX16String(units.data(), int32(units.size()));
}
