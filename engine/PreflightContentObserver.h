// The numbers of a document's content observer: the IID it answers and attaches under on the
// document boss, and the ID of its invalidation handler on the document's database.
//
// The observer turns every change notification of its document (items moved, resized, repainted,
// added or deleted, pages, layers, links, preferences, fonts, stories) into the preflight objects the
// change may have affected, and tells every preflight process to look at them again. While the host
// collects invalidations for an undoable step it records what it invalidated, and replays that on
// undo and redo, which send no notifications of their own.
#pragma once

#include "host/IDs.h"
#include "host/IInvalHandler.h"

constexpr IID kPreflightContentObserverIID{80440};
constexpr InvalHandlerTypeID kPreflightContentInvalHandlerID = 80385;
