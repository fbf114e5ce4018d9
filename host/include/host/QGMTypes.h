// The value types of the graphics manager (QGM) as its procedure tables pass them: counted object
// handles, error codes, float matrices and the codes of families, paint, path and graphic types.
#pragma once

#include "host/Types.h"

// Every graphics-manager and font-engine object (colour spaces, paints, paths, images, groups,
// leaves, dictionaries, atoms, ports, texts, fonts) is reached through an opaque counted handle.
// Procedures named New..., Clone... and Query... hand out a reference the caller releases
// (ZIBContainer Release); Get... procedures answer a borrowed handle, valid while its owner lives,
// unless their table says otherwise.
struct ZIBObject;
using ZIBRef = ZIBObject*;

// What every procedure returns: 0 for success.
using ZIBErr = int32;
constexpr ZIBErr kZIBNoError = 0;
// A nil handle where an object is needed, or a nil out-parameter.
constexpr ZIBErr kZIBErrNilArgument = 1;
// A handle of another kind of object than the procedure takes.
constexpr ZIBErr kZIBErrWrongType = 2;
// An index, count, size or value outside what the object has or allows.
constexpr ZIBErr kZIBErrRange = 3;
// Memory could not be had, or the request is beyond a documented cap.
constexpr ZIBErr kZIBErrNoMemory = 4;
// The binder has no table of that name and version (raised by the client glue).
constexpr ZIBErr kZIBErrNoInterface = 5;
// A failure set up by a test ("fail procedure X on its n-th call").
constexpr ZIBErr kZIBErrInjected = 6;
// The object cannot do what was asked in its state (drawing into a port that has not started).
constexpr ZIBErr kZIBErrState = 7;

// An affine matrix of six 32-bit floats (a, b, c, d, tx, ty): (x, y) -> (a x + c y + tx, b x + d y + ty).
struct QGMMatrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
static_assert(sizeof(QGMMatrix) == 24, "six floats, as records store them");

// Colour-space families (GetFamily).
constexpr int32 kQGMFamilyGray = 0;
constexpr int32 kQGMFamilyRGB = 1;
constexpr int32 kQGMFamilyCMYK = 2;
constexpr int32 kQGMFamilyLab = 3;
constexpr int32 kQGMFamilySeparation = 4;
constexpr int32 kQGMFamilyDeviceN = 5;
constexpr int32 kQGMFamilyIndexed = 6;
// The colour space of a pattern paint: no components of its own.
constexpr int32 kQGMFamilyPattern = 7;

// Paint types (GetType of a paint).
constexpr int32 kQGMPaintConstant = 0;
constexpr int32 kQGMPaintImage = 1;
constexpr int32 kQGMPaintPattern = 3;
constexpr int32 kQGMPaintAxialShading = 5;
constexpr int32 kQGMPaintRadialShading = 6;
constexpr int32 kQGMPaintFunctionShading = 7;
constexpr int32 kQGMPaintMeshShading = 8;
constexpr int32 kQGMPaintOther = 10;
// An image kind that carries no image parameters (a stencil mask drawn with a constant colour).
constexpr int32 kQGMPaintImageMask = 11;
constexpr int32 kQGMPaintEPS = 14;

// Path types (GetPathType) and flag bits (GetPathPoints, GetPathText).
constexpr int32 kQGMPathPlain = 0;
constexpr int32 kQGMPathText = 2;
// Filled with the even-odd rule (else non-zero winding).
constexpr uint32 kQGMPathEvenOdd = 0x1;
// The path is stroked with its line width, not filled.
constexpr uint32 kQGMPathStroke = 0x4;

// Segment operations of a plain path; each takes 1 (move, line) or 3 (curve) points, close none.
constexpr uint8 kQGMMoveTo = 0;
constexpr uint8 kQGMLineTo = 1;
constexpr uint8 kQGMCurveTo = 2;
constexpr uint8 kQGMClosePath = 3;

// Line caps and joins of stroked paths.
constexpr int32 kQGMButtCap = 0, kQGMRoundCap = 1, kQGMSquareCap = 2;
constexpr int32 kQGMMiterJoin = 0, kQGMRoundJoin = 1, kQGMBevelJoin = 2;

// Graphic types (GetType of a graphic; the kind an iteration callback is given).
constexpr int32 kQGMGraphicLeaf = 0;
constexpr int32 kQGMGraphicGroup = 1;
constexpr int32 kQGMGraphicMetadata = 2;
// Metadata types: a named marker with an optional dictionary (begin markers carry one, end markers none).
constexpr int32 kQGMMetadataMarker = 1;
constexpr int32 kQGMMetadataComment = 2;

// Blending modes; a leaf that leaves its mode unset answers kQGMBlendLeft.
constexpr int32 kQGMBlendNormal = 0, kQGMBlendMultiply = 1, kQGMBlendScreen = 2, kQGMBlendOverlay = 3,
                kQGMBlendSoftLight = 4, kQGMBlendHardLight = 5, kQGMBlendColorDodge = 6,
                kQGMBlendColorBurn = 7, kQGMBlendDarken = 8, kQGMBlendLighten = 9, kQGMBlendDifference = 10,
                kQGMBlendExclusion = 11, kQGMBlendHue = 12, kQGMBlendSaturation = 13, kQGMBlendColor = 14,
                kQGMBlendLuminosity = 15;
constexpr int32 kQGMBlendLeft = 0x40000000;
// Rendering intents; a leaf that leaves it unset answers kQGMIntentLeft.
constexpr int32 kQGMIntentPerceptual = 0, kQGMIntentRelative = 1, kQGMIntentSaturation = 2,
                kQGMIntentAbsolute = 3;
constexpr uint32 kQGMIntentLeft = 0xFFFFFFFFu;

// Answers of an iteration callback: go on into a group's graphics; stop the whole walk; go on with
// the next graphic without entering this one.
constexpr int32 kQGMIterDescend = 0;
constexpr int32 kQGMIterStop = 1;
constexpr int32 kQGMIterSkip = 2;

// The caps that bound what one request may allocate. An image or a render beyond them is refused
// (kZIBErrNoMemory) rather than attempted.
constexpr int64 kQGMMaxImagePixels = int64(1) << 26;   // 67,108,864 pixels (8192 x 8192)
constexpr int64 kQGMMaxImageBytes = int64(1) << 30;    // 1 GiB of samples
constexpr int64 kQGMMaxRenderPixels = int64(1) << 24;  // 16,777,216 pixels (4096 x 4096) per render
constexpr int64 kQGMMaxPathPoints = int64(1) << 25;    // 33,554,432 points
// Components of one colour space (a DeviceN of many spot inks stays far below).
constexpr int32 kQGMMaxComponents = 64;

// The retain and release operations a dictionary value is stored with.
using ZIBRetainFn = void (*)(void* value);
using ZIBReleaseFn = void (*)(void* value);
