// What the native object model shares between its handlers, its preflight objects and its infos: the
// host numbers it uses that no host header declares, the classes of the preflight object bosses, and
// the look-ups every part repeats (a document number's database, the hub, the process options).
#pragma once

#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "host/Types.h"
#include "host/UID.h"

class IDataBase;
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

// Host interfaces the native model asks for by number; this host answers none of them yet, so every
// use ends in the neutral answer until it does.
constexpr IID kTextModelIID{514};
constexpr IID kParcelListHolderIID{401};
constexpr IID kParcelListIID{630};
constexpr IID kTextColumnIID{399};
constexpr IID kSelectionUtilsIID{83250};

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

}  // namespace nativeobjectmodel
