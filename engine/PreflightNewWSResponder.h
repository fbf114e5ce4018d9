// The numbers of the new-workspace responder, which puts the default profile into every new workspace.
#pragma once

#include "host/IDs.h"

// The responder's class: the host's declaration of the new-workspace signal beside the responder.
constexpr ClassID kPreflightNewWSResponderBoss{80671};
