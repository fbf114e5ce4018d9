// The host's streams over memory, and the base that every host stream shares: typed transfers in the
// little-endian layout, the failure state with its offset message, and the UID map for reading.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "host/IQRStream.h"

class IDataBase;

// How references are mapped while an object's bytes are read into another place.
struct QUILL_HOST_API UIDRemap {
  // What a reference that is not in the map reads as. kKeep suits a copy inside one database (the
  // reference still names the same object); kInvalid suits a copy into another database, where the
  // old number would name some unrelated object.
  enum class Unmapped { kKeep, kInvalid };

  std::map<UID, UID> map;
  Unmapped unmapped = Unmapped::kInvalid;

  // kInvalidUID always reads as kInvalidUID.
  UID Map(UID from) const;
};

class QUILL_HOST_API CQRStreamBase : public IQRStream {
 public:
  CQRStreamBase(const CQRStreamBase&) = delete;
  CQRStreamBase& operator=(const CQRStreamBase&) = delete;

  IQRUnknown* QueryInterface(IID iid) const override;
  void AddRef() const override;
  void Release() const override;

  bool IsReading() const override { return fReading; }
  bool IsWriting() const override { return !fReading; }

  void XferByte(uint8& v) override;
  void XferBool(bool& v) override;
  void XferBool16(bool16& v) override;
  void XferInt16(int16& v) override;
  void XferInt32(int32& v) override;
  void XferInt32(uint32& v) override;
  void XferInt64(int64& v) override;
  void XferReal(double& v) override;
  void XferBytes(void* bytes, size_t count) override;
  void XferReference(UID& uid) override;

  size_t GetPosition() const override { return fPosition; }
  StreamState GetState() const override { return fState; }
  void SetFailure(StreamState state, const std::string& what) override;
  std::string GetFailureMessage() const override { return fFailure; }
  ErrorCode Flush() override { return IsOk() ? kSuccess : kFailure; }
  ErrorCode Close() override { return Flush(); }

  // The map that XferReference reads through; not owned, nil for none (references read as stored).
  void SetUIDRemap(const UIDRemap* remap) { fRemap = remap; }
  // Offsets in failure messages count from `base`, for a stream over a part of a larger file.
  void SetMessageOffsetBase(size_t base) { fOffsetBase = base; }
  // While set (not owned), a reference read that names no object of `db` once mapped fails the
  // stream: data being loaded must not point at nothing.
  void SetReferenceCheck(const IDataBase* db) { fReferenceCheck = db; }

 protected:
  explicit CQRStreamBase(bool reading) : fReading(reading) {}
  ~CQRStreamBase() override = default;

  // Copies `count` bytes at the current position; called only when `count` <= GetRemaining().
  virtual void ReadRaw(void* out, size_t count) = 0;
  // Appends `count` bytes; answers false after calling SetFailure with the reason.
  virtual bool WriteRaw(const void* in, size_t count, const char* what) = 0;

  size_t fPosition = 0;

 private:
  // Moves `count` bytes between the stream and `bytes` (little-endian image of a value named `what`);
  // on reading, `bytes` is untouched unless all of them are there.
  bool Transfer(uint8* bytes, size_t count, const char* what);
  template <class T>
  void XferScalar(T& v, const char* what);

  bool fReading;
  StreamState fState = StreamState::kOk;
  std::string fFailure;
  const UIDRemap* fRemap = nullptr;
  const IDataBase* fReferenceCheck = nullptr;
  size_t fOffsetBase = 0;
  mutable std::atomic<int32> fRefCount{1};
};

// Reads over bytes: its own copy, or a view of bytes that outlive it.
class QUILL_HOST_API MemoryReadStream : public CQRStreamBase {
 public:
  explicit MemoryReadStream(std::vector<uint8> bytes);
  MemoryReadStream(const uint8* bytes, size_t size);
  ~MemoryReadStream() override = default;

  size_t GetRemaining() const override { return fSize - fPosition; }
  size_t GetSize() const { return fSize; }

 protected:
  void ReadRaw(void* out, size_t count) override;
  bool WriteRaw(const void*, size_t, const char*) override { return false; }

 private:
  std::vector<uint8> fOwned;
  const uint8* fData;
  size_t fSize;
};

// Writes into a vector that grows as needed.
class QUILL_HOST_API MemoryWriteStream : public CQRStreamBase {
 public:
  MemoryWriteStream() : CQRStreamBase(false) {}
  ~MemoryWriteStream() override = default;

  size_t GetRemaining() const override { return SIZE_MAX; }
  const std::vector<uint8>& GetBytes() const { return fBytes; }
  // Hands the bytes over; the stream is empty afterwards but keeps its position.
  std::vector<uint8> TakeBytes() { return std::move(fBytes); }

 protected:
  void ReadRaw(void*, size_t) override {}
  bool WriteRaw(const void* in, size_t count, const char* what) override;

 private:
  std::vector<uint8> fBytes;
};
