// The records the drawing's markers carry in their dictionaries: the shape info of a page item's
// drawing, the text-run info and the table info; with the marker names and keys the tree builder
// reads back, and the dictionary operations that store them.
#pragma once

#include "host/IDs.h"
#include "host/QGMClient.h"
#include "host/Types.h"
#include "host/UID.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"

namespace artwork {

constexpr const char* kShapeMarker = "PreflightShape";
constexpr const char* kTextRunMarker = "PreflightTextRun";
constexpr const char* kTableMarker = "PreflightTable";
constexpr const char* kShapeInfoKey = "shape_info";
constexpr const char* kTextRunInfoKey = "textrun_info";
constexpr const char* kTableInfoKey = "table_info";
// The host's markers of OPI and marked-content metadata.
constexpr const char* kOPIMetaMarker = "OPI_META";
constexpr const char* kMarkedContentMarker = "PQLB_MCMETA";
constexpr const char* kOPI13Marker = "OPI_13";
constexpr const char* kOPI20Marker = "OPI_20";

struct PreflightShapeGroupInfo final : GraphicsRefCountedObject {
  UID item;
  uint32 subpart = 0;
};

// 44 bytes: the nine words of the run's wax-run block, the run index and the class.
struct PreflightTextRunGroupInfo final : GraphicsRefCountedObject {
  uint32 payload[11] = {};
};

// 24 bytes: frame UID, model UID and the cell area (GridArea order).
struct PreflightTableGroupInfo final : GraphicsRefCountedObject {
  uint32 payload[6] = {};
};

// The retain and release operations a group info is stored with.
inline void RetainGroupInfo(void* info) {
  GraphicsRefCountedObjectAddRef(static_cast<GraphicsRefCountedObject*>(info));
}
inline void ReleaseGroupInfo(void* info) {
  GraphicsRefCountedObject* held = static_cast<GraphicsRefCountedObject*>(info);
  GraphicsRefCountedObjectRelease(&held);
}

// Stores `info` in a new dictionary under `key` (the dictionary takes a use of its own); raises the
// binder's error when the store fails. The caller keeps its own use of the info. Header-only: the
// utilities hub writes shape markers without the artwork model linked in.
inline qgmclient::GraphicsRef MakeInfoDictionary(const char* key, GraphicsRefCountedObject* info) {
  qgmclient::GraphicsRef dict = qgmclient::New(&QGMNewDictionaryProcs::NewDictionary);
  qgmclient::GraphicsRef atom = qgmclient::New(&QIMAtomProcs::NewStringAtom, key);
  qgmclient::Call(&QIMDictionaryProcs::Set, dict.get(), atom.get(), static_cast<void*>(info),
                  &RetainGroupInfo, &ReleaseGroupInfo);
  return dict;
}

// The group info stored under `key` (borrowed), nil when there is none.
inline GraphicsRefCountedObject* FindGroupInfo(ZIBRef dict, const char* key) {
  if (!dict) return nullptr;
  qgmclient::GraphicsRef atom = qgmclient::New(&QIMAtomProcs::NewStringAtom, key);
  void* value = nullptr;
  qgmclient::Call(&QIMDictionaryProcs::Get, dict, atom.get(), &value);
  return static_cast<GraphicsRefCountedObject*>(value);
}

}  // namespace artwork
