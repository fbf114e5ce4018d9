// The database file: a small binary container of every object's class and implementation images.
//
//   offset 0   magic, 8 bytes: 'Q' 'L' 'D' 'B' 0x0D 0x0A 0x1A 0x0A
//   offset 8   format version, uint32 (1)
//   offset 12  body length, uint64
//   offset 20  CRC-32 of the body, uint32
//   offset 24  body:
//                root UID, root class, next UID to hand out, object count (uint32 each)
//                per object, by increasing UID: UID, class, implementation count (uint32 each),
//                  then per implementation: implementation ID, byte count (uint32 each), the bytes
//
// All numbers little-endian. The next UID travels with the file so that a reloaded database never
// hands out a UID that an undo record or another file might still name.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DataBase.h"

namespace hostdb {

constexpr uint8 kDataBaseMagic[8] = {'Q', 'L', 'D', 'B', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32 kDataBaseVersion = 1;
constexpr size_t kDataBaseHeaderSize = 24;

struct StoredObject {
  UID uid;
  ClassID cls;
  std::vector<std::pair<ImplementationID, std::vector<uint8>>> images;
  // Where each image starts in the file it was read from (for messages); empty when not read.
  std::vector<size_t> imageOffsets;
};

struct StoredDataBase {
  UID root;
  ClassID rootClass;
  uint32 nextUID = 1;
  // By increasing UID.
  std::vector<StoredObject> objects;
};

// The file image of `db`.
std::vector<uint8> EncodeDataBase(const StoredDataBase& db);
// Checks and decodes a whole file image: header, lengths, checksum, UIDs, classes defined in the
// session, implementation IDs persistent in their class. `source` starts every message.
DBStatus DecodeDataBase(const std::vector<uint8>& bytes, const std::string& source, StoredDataBase* out);

// Writes through a temporary file beside `file`, synced, then renamed over it.
DBStatus WriteDataBaseFile(const std::filesystem::path& file, const StoredDataBase& db);
DBStatus ReadDataBaseFile(const std::filesystem::path& file, StoredDataBase* out);

}  // namespace hostdb
