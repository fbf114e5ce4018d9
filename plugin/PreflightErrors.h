// The plug-in's own error codes, in its ID block. Their user texts come from the error-string table.
#pragma once

#include "host/ErrorCode.h"

constexpr ErrorCode kPreflightUnknownRuleError = 80386;
constexpr ErrorCode kPreflightRuleAlreadyInProfileError = 80387;
constexpr ErrorCode kPreflightRuleNotInProfileError = 80388;
constexpr ErrorCode kPreflightProfileImportError = 80394;
constexpr ErrorCode kPreflightImportActiveDocError = 80395;
constexpr ErrorCode kPreflightImportDuplicateError = 80396;
constexpr ErrorCode kPreflightImportNoEmbeddedProfileError = 80397;
// Set by the scripting layer when the profile to embed is already the document's.
constexpr ErrorCode kPreflightProfileAlreadyEmbeddedError = 80401;
// Profile scripting's refusals.
constexpr ErrorCode kPreflightProfileNameInUseError = 80389;
constexpr ErrorCode kPreflightProfileNameEmptyError = 80390;
constexpr ErrorCode kPreflightProfileNameInvalidError = 80391;
constexpr ErrorCode kPreflightDefaultProfileDeleteError = 80392;
constexpr ErrorCode kPreflightDefaultProfileRenameError = 80398;
// The same number as kPreflightProfileAlreadyEmbeddedError: one code serves both refusals.
constexpr ErrorCode kPreflightDefaultProfileEmbedError = kPreflightProfileAlreadyEmbeddedError;
constexpr ErrorCode kPreflightDefaultProfileLockedError = 80402;
// A file that is not a profile snippet.
constexpr ErrorCode kNotProfileSnippetError = 103681;
