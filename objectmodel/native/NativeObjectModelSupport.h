// What the native object model shares between its handlers, its preflight objects and its infos: the
// host numbers it uses that no host header declares, the classes of the preflight object bosses, and
// the look-ups every part repeats (a document number's database, the hub, the process options).
#pragma once

#include <optional>

#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/ParcelKey.h"
#include "host/PreflightObjectID.h"
#include "host/Types.h"
#include "host/UID.h"

class IDataBase;
class IParcelList;
class IPreflightObject;
class IPreflightUtils;

// The preflight object bosses, one per instance-data kind.
constexpr ClassID kPreflightUIDObjectBoss{80470};
constexpr ClassID kPreflightTextRangeObjectBoss{80471};
constexpr ClassID kPreflightWaxObjectBoss{80472};
constexpr ClassID kPreflightTableCellObjectBoss{80473};
// The boss of the native object-model service and its provider. Chosen above the numbers the
// plug-in's other classes use (the frame's service bosses start at 80640, the rule base is 80650).
constexpr ClassID kPreflightNativeObjectModelServiceBoss{80660};

// Content items that are shown through the frame that holds them (besides the placed graphics of
// DocumentIDs.h).
constexpr ClassID kContentItemClass611{611};
constexpr ClassID kContentItemClass551{551};

namespace nativeobjectmodel {

// The hub, with a reference; nil outside a session.
InterfacePtr<IPreflightUtils> QueryHub();
// The preflight manager's open database of the document number (the flag passed on to it); nil when
// it knows none.
IDataBase* DataBaseOfDocument(uint32 documentID, bool16 flag = kFalse);
// The preflight object of `object` (through the hub's object model), with a reference; nil when no
// service can make one.
InterfacePtr<IPreflightObject> CreateObjectThroughModel(const PreflightObjectID& object);
// The identifier that the boss's IPreflightObject keeps; nil when the boss has none.
PreflightObjectID ObjectIDOfBoss(const IQRUnknown* boss);

// ---- text blocks ----------------------------------------------------------------------------------
// A text-range block keeps its start relative to the parcel that holds it: word 4 names the parcel in
// the parcel list of word 3 (found through the thread of words 1 and 2 when word 3 is invalid), word 5
// is the start's offset from the parcel's first index. Overset text lies in no parcel: its block keeps
// the default key and an offset from the thread's first index.

// The parcel list of the block's thread; nil when neither the holder nor the thread can be found.
InterfacePtr<IParcelList> QueryParcelListOfBlock(UID story, UID threadOwner, uint32 threadKey, UID holder,
                                                 IDataBase* db);
// The index offsets are counted from: the parcel's first index, the thread's first index for the
// default key; nothing for a key the list does not hold (the parcel is gone).
std::optional<int32> ParcelBaseIndex(const IParcelList* list, ParcelKey key);

}  // namespace nativeobjectmodel
