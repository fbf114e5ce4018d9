// The numbers of profiles and rules outside the interface and implementation IDs: boss classes,
// the rule service, and the change IDs that the profile, rule and option commands broadcast.
#pragma once

#include "host/IDs.h"
// The classes of the commands that the hub itself runs are named there.
#include "plugin/IPreflightUtils.h"

// Profiles.
constexpr ClassID kPreflightProfileBoss{80404};
constexpr ClassID kMemoryPreflightProfileBoss{80460};

// Rule services: the providers of kPreflightRuleService.
constexpr ServiceID kPreflightRuleService{80393};
constexpr ClassID kPreflightNativeRuleServiceBoss{80408};
constexpr ClassID kPreflightScriptRuleServiceBoss{80410};
// The class of script rules.
constexpr ClassID kPreflightScriptRuleBoss{80416};
// Script objects: of a script rule ('PFSR') and proxy of a built-in rule ('PFNR'); one rule-data item
// ('PFRD'); a rule result ('PVRt').
constexpr ClassID kPreflightScriptRuleScriptBoss{80415};
constexpr ClassID kPreflightRuleDataScriptBoss{80419};
constexpr ClassID kPreflightRuleResultScriptBoss{80424};
// The parent of every built-in rule class: rule information, rule data and rule utilities. A rule's
// own class adds its visitor. Chosen above the frame's service classes (80640 to 80648).
constexpr ClassID kPreflightBuiltInRuleBaseBoss{80650};

// Commands. The change ID each command broadcasts when done is its class number.
constexpr ClassID kAddProfileRuleCmdBoss{80427};
constexpr ClassID kRemoveProfileRuleCmdBoss{80428};
constexpr ClassID kChangeProfileRuleDataCmdBoss{80429};
constexpr ClassID kDeletePreflightProfileCmdBoss{80431};
constexpr ClassID kChangeProfileRuleInfoCmdBoss{80432};
constexpr ClassID kDuplicatePreflightProfileCmdBoss{80440};
constexpr ClassID kEmbedPreflightProfileCmdBoss{80442};
constexpr ClassID kUpdatePreflightProfileAllRulesDataCmdBoss{80446};

// Change IDs of the notifications.
constexpr ChangeID kNewProfileChange{80426};
constexpr ChangeID kNewProfileBeforeChange{80463};
constexpr ChangeID kDuplicateProfileChange{80440};
constexpr ChangeID kDuplicateProfileBeforeChange{80461};
constexpr ChangeID kDeleteProfileBeforeChange{80431};
constexpr ChangeID kDeleteProfileChange{80462};
constexpr ChangeID kEmbedProfileBeforeChange{80554};
constexpr ChangeID kEmbedProfileChange{80442};
constexpr ChangeID kUpdateProfileChange{80441};
constexpr ChangeID kUpdateAllRulesDataChange{80446};
constexpr ChangeID kAddProfileRuleChange{80427};
constexpr ChangeID kRemoveProfileRuleChange{80428};
constexpr ChangeID kChangeProfileRuleDataChange{80429};
constexpr ChangeID kChangeProfileRuleInfoChange{80432};
constexpr ChangeID kSetPreflightOptionsChange{80444};

// Rule states: 0 off; 1, 2 and 3 on. The plug-in switches rules on with 3.
constexpr int32 kRuleStateOff = 0;
constexpr int32 kRuleStateOn = 3;

// The change bits of CopyProfileEx and of the update-profile command.
constexpr uint32 kProfileNameChanged = 1;
constexpr uint32 kProfileDescriptionChanged = 2;
constexpr uint32 kProfileRulesChanged = 4;
