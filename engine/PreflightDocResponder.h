// The numbers of the document responder: the responder of the host's document signals that gives a
// new or opened document its preflight options, attaches the document's observers, keeps the
// preflight manager's record of a saved document and detaches the observers when it closes.
#pragma once

#include "host/IDs.h"

// The responder's class: the host's declaration of the document signals beside the responder.
constexpr ClassID kPreflightDocResponderBoss{80670};

// The observers each document carries, attached and detached with it, in this order.
constexpr IID kPreflightSettingsObserverIID{80464};
constexpr IID kPreflightDocObserverIID{80466};
