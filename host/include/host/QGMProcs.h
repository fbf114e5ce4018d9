// The procedure tables of the graphics manager (QGM, QIM) and of the binder's container, shared
// buffer and progress interfaces, as the binder hands them out by name and version
// (ZIBClientGetInterface). Every procedure returns a ZIBErr; answers come back through out-parameters,
// which are left untouched on failure. Handles follow the counting rule of QGMTypes.h.
#pragma once

#include "host/QGMTypes.h"

// The callback of IterateGraphics: kind is the graphic's type (kQGMGraphicLeaf, ...); answers
// kQGMIterDescend, kQGMIterStop or kQGMIterSkip.
using QGMIterateProc = int32 (*)(int32 kind, ZIBRef graphic, ZIBRef iterator, void* client);

// ---- binder containers ------------------------------------------------------------------------------

// Reference counting of any handle.
struct ZIBContainerProcs {
  static constexpr const char* kName = "ZIBContainer";
  static constexpr int32 kVersion = 1;
  ZIBErr (*AddRef)(ZIBRef object);
  ZIBErr (*Release)(ZIBRef object);
  ZIBErr (*GetRefCount)(ZIBRef object, int32* count);
};

// A counted block of bytes (image samples, glyph records).
struct ZIBSharedBuffProcs {
  static constexpr const char* kName = "ZIBSharedBuff";
  static constexpr int32 kVersion = 1;
  ZIBErr (*GetData)(ZIBRef buffer, uint8** data, uint64* size);
};

struct ZIBProgressProcs {
  static constexpr const char* kName = "ZIBProgress";
  static constexpr int32 kVersion = 1;
  // A progress that reports nowhere and never cancels.
  ZIBErr (*NewNullProgress)(ZIBRef* out);
};

// ---- atoms and dictionaries -------------------------------------------------------------------------

struct QIMAtomProcs {
  static constexpr const char* kName = "QIMAtom";
  static constexpr int32 kVersion = 1;
  // An atom of an 8-bit string (UTF-8); nil text is refused.
  ZIBErr (*NewStringAtom)(const char* text, ZIBRef* out);
  // The atom's text, valid while the atom lives.
  ZIBErr (*GetString)(ZIBRef atom, const char** text);
};

struct QGMNewDictionaryProcs {
  static constexpr const char* kName = "QGMNewDictionary";
  static constexpr int32 kVersion = 1;
  ZIBErr (*NewDictionary)(ZIBRef* out);
};

// Values are opaque pointers stored with their retain and release operations: Set retains the new
// value and releases the one it replaces; the dictionary releases every value when it goes.
struct QIMDictionaryProcs {
  static constexpr const char* kName = "QIMDictionary";
  static constexpr int32 kVersion = 1;
  ZIBErr (*Set)(ZIBRef dict, ZIBRef key, void* value, ZIBRetainFn retain, ZIBReleaseFn release);
  // Nil (and success) when the key is absent; the value is borrowed.
  ZIBErr (*Get)(ZIBRef dict, ZIBRef key, void** value);
  ZIBErr (*Remove)(ZIBRef dict, ZIBRef key);
  ZIBErr (*Count)(ZIBRef dict, int32* count);
  // The key of entry n (in insertion order), borrowed.
  ZIBErr (*GetNthKey)(ZIBRef dict, int32 n, ZIBRef* key);
};

// ---- colour spaces ----------------------------------------------------------------------------------

struct QGMNewColorSpaceProcs {
  static constexpr const char* kName = "QGMNewColorSpace";
  static constexpr int32 kVersion = 1;
  // A device space: the first of gray, rgb, cmyk, lab that is non-zero; alpha adds an alpha channel.
  // The sixth flag is reserved and must be 0.
  ZIBErr (*NewBase)(int32 gray, int32 rgb, int32 cmyk, int32 lab, int32 alpha, int32 reserved, ZIBRef* out);
  // One colorant ("All" for registration, "None" for no ink) with the space that stands in for it.
  ZIBErr (*NewSeparation)(const char* colorant, ZIBRef alternate, ZIBRef* out);
  // Named colorants (1 to kQGMMaxComponents) with the space that stands in for them.
  ZIBErr (*NewDeviceN)(int32 count, const char* const* colorants, ZIBRef alternate, ZIBRef* out);
  // `entries` colours of the base space, one byte per base component each. A table shorter than
  // entries x components is kept; the entry count answered is what the table holds whole.
  ZIBErr (*NewIndexed)(ZIBRef base, int32 entries, const uint8* table, uint64 tableBytes, ZIBRef* out);
  // An N-channel space whose components are those of the list's spaces in order (a device space
  // gives each of its colour components, a separation its one colorant).
  ZIBErr (*NewNChannel)(ZIBRef list, int32 withAlpha, ZIBRef* out);
};

struct QGMNewColorSpaceListProcs {
  static constexpr const char* kName = "QGMNewColorSpaceList";
  static constexpr int32 kVersion = 1;
  ZIBErr (*New)(ZIBRef* out);
};

struct QGMColorSpaceListProcs {
  static constexpr const char* kName = "QGMColorSpaceList";
  static constexpr int32 kVersion = 1;
  ZIBErr (*Append)(ZIBRef list, ZIBRef space);
  ZIBErr (*Count)(ZIBRef list, int32* count);
  ZIBErr (*GetNth)(ZIBRef list, int32 n, ZIBRef* space);
};

struct QGMColorSpaceProcs {
  static constexpr const char* kName = "QGMColorSpace";
  static constexpr int32 kVersion = 1;
  ZIBErr (*GetFamily)(ZIBRef space, int32* family);
  // Colour components and alpha.
  ZIBErr (*NumComponents)(ZIBRef space, int32* count);
  ZIBErr (*NumColorComponents)(ZIBRef space, int32* count);
  ZIBErr (*HasAlpha)(ZIBRef space, int32* hasAlpha);
  // The same space with or without alpha (a new reference, also when it already is as asked).
  ZIBErr (*CloneAlpha)(ZIBRef space, int32 withAlpha, ZIBRef* out);
  // The base of an indexed space; nil for others.
  ZIBErr (*GetBaseCs)(ZIBRef space, ZIBRef* base);
  // The stand-in space of a separation or DeviceN; nil for others.
  ZIBErr (*GetAlternateCs)(ZIBRef space, ZIBRef* alternate);
  // The list an N-channel space was made from; nil for every other space.
  ZIBErr (*GetNChannelCsList)(ZIBRef space, ZIBRef* list);
  // The space that component c belongs to and its plate index there: a device space answers itself
  // and c, a separation itself and 0, an N-channel space the list entry and the index in it; a named
  // DeviceN and an indexed space answer nil and -1.
  ZIBErr (*GetNChannelDef)(ZIBRef space, int32 c, ZIBRef* componentSpace, int32* plate);
  // The colorant name of component c (UTF-8, valid while the space lives); nil when it names none.
  ZIBErr (*GetDeviceNColorant)(ZIBRef space, int32 c, const char** name);
  ZIBErr (*GetIndexedNumEntries)(ZIBRef space, int32* entries);
  ZIBErr (*GetIndexedNumComps)(ZIBRef space, int32* components);
  ZIBErr (*GetIndexedTable)(ZIBRef space, const uint8** table, uint64* bytes);
};

// ---- paths ------------------------------------------------------------------------------------------

struct QGMNewPathProcs {
  static constexpr const char* kName = "QGMNewPath";
  static constexpr int32 kVersion = 1;
  // Segments (kQGMMoveTo ...) over points (x, y float pairs); every op must find its points.
  ZIBErr (*NewPath)(uint32 opCount, const uint8* ops, uint32 pointCount, const float* points, uint32 flags,
                    float lineWidth, ZIBRef* out);
  // A text path over a font-engine text (ZTProcs.h).
  ZIBErr (*NewTextPath)(ZIBRef text, const QGMMatrix* textMatrix, float lineWidth, uint32 flags, ZIBRef* out);
};

struct QGMPathProcs {
  static constexpr const char* kName = "QGMPath";
  static constexpr int32 kVersion = 1;
  ZIBErr (*GetPathType)(ZIBRef path, int32* type);
  // A plain path's points (float pairs, owned by the path), line width and flags.
  ZIBErr (*GetPathPoints)(ZIBRef path, uint32* count, const float** points, float* lineWidth, uint32* flags);
  ZIBErr (*GetPathSegments)(ZIBRef path, uint32* count, const uint8** ops);
  // A text path's text (borrowed), its matrix (six floats owned by the path), line width and flags.
  ZIBErr (*GetPathText)(ZIBRef path, ZIBRef* text, const float** matrix, float* lineWidth, uint32* flags);
  // The bounds under m (a stroke's reach included) as left, top, right, bottom; an empty path leaves
  // the box as the caller set it.
  ZIBErr (*GetBoundingBox)(ZIBRef path, const QGMMatrix* m, float box[4]);
  ZIBErr (*GetLineStyle)(ZIBRef path, int32* cap, int32* join, float* miterLimit);
};

// ---- paints -----------------------------------------------------------------------------------------

struct QGMNewPaintProcs {
  static constexpr const char* kName = "QGMNewPaint";
  static constexpr int32 kVersion = 1;
  // Values one per colour component of the space (alpha excluded).
  ZIBErr (*NewConstant)(ZIBRef space, const float* values, int32 count, ZIBRef* out);
  ZIBErr (*NewImagePaint)(ZIBRef image, const QGMMatrix* imageMatrix, ZIBRef* out);
  ZIBErr (*NewPattern)(ZIBRef group, const QGMMatrix* patternMatrix, ZIBRef* out);
  ZIBErr (*NewPatternFromDisplayList)(ZIBRef displayList, const QGMMatrix* patternMatrix, ZIBRef* out);
  // Axial: coords x0, y0, x1, y1. Stops: positions (0..1, not decreasing) and, per stop, one value per
  // colour component. At least one stop.
  ZIBErr (*NewAxialShading)(ZIBRef space, const float coords[4], int32 stops, const float* positions,
                            const float* values, int32 extendStart, int32 extendEnd, ZIBRef* out);
  // Radial: coords x0, y0, r0, x1, y1, r1.
  ZIBErr (*NewRadialShading)(ZIBRef space, const float coords[6], int32 stops, const float* positions,
                             const float* values, int32 extendStart, int32 extendEnd, ZIBRef* out);
  ZIBErr (*NewEPSPaint)(ZIBRef container, ZIBRef* out);
  // A paint of a type this manager keeps without parameters (7, 8, 10, 11 ...).
  ZIBErr (*NewOtherPaint)(int32 type, ZIBRef space, ZIBRef* out);
};

struct QGMPaintProcs {
  static constexpr const char* kName = "QGMPaint";
  static constexpr int32 kVersion = 1;
  ZIBErr (*GetType)(ZIBRef paint, int32* type);
  // Borrowed; nil for a pattern.
  ZIBErr (*GetColorSpace)(ZIBRef paint, ZIBRef* space);
  // A constant's values (owned by the paint), one per colour component.
  ZIBErr (*GetConstantValues)(ZIBRef paint, const float** values, int32* count);
  // An image paint's image (borrowed), image matrix (image pixels to the paint's space) and its
  // decode flag (1 when the samples are inverted).
  ZIBErr (*GetImageParameters)(ZIBRef paint, ZIBRef* image, QGMMatrix* imageMatrix, int32* decode);
  ZIBErr (*PatternHasGraphics)(ZIBRef paint, int32* hasGraphics);
  // The pattern's graphic group (borrowed) and matrix; nil group when it has a display list instead.
  ZIBErr (*GetPatternParameters)(ZIBRef paint, ZIBRef* group, QGMMatrix* patternMatrix);
  ZIBErr (*GetPatternParameters2)(ZIBRef paint, ZIBRef* displayList, QGMMatrix* patternMatrix);
  // An EPS paint's container and its proxy image (both borrowed; the image may be nil).
  ZIBErr (*GetEPSParameters)(ZIBRef paint, ZIBRef* container, ZIBRef* image);
  // A shading's coordinates (4 axial, 6 radial), extends and stop count.
  ZIBErr (*GetShadingParameters)(ZIBRef paint, float coords[6], int32* extendStart, int32* extendEnd,
                                 int32* stops);
  ZIBErr (*GetShadingStop)(ZIBRef paint, int32 n, float* position, const float** values);
};

// ---- images, OPI and EPS ----------------------------------------------------------------------------

struct QGMNewImageProcs {
  static constexpr const char* kName = "QGMNewImage";
  static constexpr int32 kVersion = 1;
  // Pixels of `bounds` (left, top, right, bottom) in the space, allocated and zeroed; bits per
  // component 1, 2, 4, 8 or 16. Beyond kQGMMaxImagePixels or kQGMMaxImageBytes: kZIBErrNoMemory.
  ZIBErr (*NewAlloc)(const int32 bounds[4], ZIBRef space, int32 bitsPerComponent, ZIBRef* out);
  // An image whose size and format are known but whose samples are not held (a placed file not
  // decoded): no shared buffer; a render samples it as the space's mid tone.
  ZIBErr (*NewDeclared)(const int32 bounds[4], ZIBRef space, int32 bitsPerComponent, ZIBRef* out);
  // Samples copied from `data`, rows `byteWidth` bytes apart.
  ZIBErr (*NewFromData)(const int32 bounds[4], ZIBRef space, int32 bitsPerComponent, const uint8* data,
                        uint64 size, uint32 byteWidth, ZIBRef* out);
};

struct QGMImageProcs {
  static constexpr const char* kName = "QGMImage";
  static constexpr int32 kVersion = 1;
  ZIBErr (*GetBounds)(ZIBRef image, int32 bounds[4]);
  ZIBErr (*GetColorSpace)(ZIBRef image, ZIBRef* space);
  ZIBErr (*GetBitsPerComponent)(ZIBRef image, int32* bits);
  ZIBErr (*GetBitsPerPixel)(ZIBRef image, int32* bits);
  // Borrowed; nil without OPI data.
  ZIBErr (*GetOPI)(ZIBRef image, ZIBRef* opi);
  ZIBErr (*SetOPI)(ZIBRef image, ZIBRef opi);
  // The samples (borrowed buffer); nil buffer, nil base and 0 for an image whose samples are not held.
  ZIBErr (*GetSharedBuffer)(ZIBRef image, ZIBRef* buffer, uint8** base, uint64* size);
  ZIBErr (*GetByteWidth)(ZIBRef image, uint32* byteWidth);
};

struct QGMOPIProcs {
  static constexpr const char* kName = "QGMOPI";
  static constexpr int32 kVersion = 1;
  // OPI data of version 13 or 20 naming the high-resolution file; proxy non-zero when what is placed
  // is the low-resolution proxy of that file.
  ZIBErr (*NewOPI)(int32 version, const char* imageFile, int32 proxy, ZIBRef* out);
  ZIBErr (*GetProxy)(ZIBRef opi, int32* proxy);
  ZIBErr (*GetVersion)(ZIBRef opi, int32* version);
  ZIBErr (*GetImageFile)(ZIBRef opi, const char** file);
};

struct QGMEPSContainerProcs {
  static constexpr const char* kName = "QGMEPSContainer";
  static constexpr int32 kVersion = 1;
  // An EPS file's bounding box (left, top, right, bottom in points), its proxy image (may be nil) and
  // OPI data (may be nil).
  ZIBErr (*NewContainer)(const float bbox[4], ZIBRef proxy, ZIBRef opi, ZIBRef* out);
  ZIBErr (*GetOPI)(ZIBRef container, ZIBRef* opi);
  ZIBErr (*GetBoundingBox)(ZIBRef container, float bbox[4]);
  ZIBErr (*GetProxy)(ZIBRef container, ZIBRef* image);
};

// ---- graphics ---------------------------------------------------------------------------------------

struct QGMNewGraphicGroupProcs {
  static constexpr const char* kName = "QGMNewGraphicGroup";
  static constexpr int32 kVersion = 1;
  // An empty group: identity matrix, no clip, no blend space, opaque, normal blending.
  ZIBErr (*NewGroup)(ZIBRef* out);
};

// Walks a group depth first without recursion: the first call names the group itself (kind
// kQGMGraphicGroup), then each graphic in drawing order; a group that is answered kQGMIterDescend is
// entered, its graphics follow it. Nesting depth is unbounded.
struct QGMGraphicGroupProcs {
  static constexpr const char* kName = "QGMGraphicGroup";
  static constexpr int32 kVersion = 1;
  ZIBErr (*IterateGraphics)(ZIBRef group, ZIBRef iterator, QGMIterateProc callback, void* client);
  // The group's own graphic (a leaf whose path clips the group), borrowed; nil when it clips nothing.
  ZIBErr (*GetGroupGraphic)(ZIBRef group, ZIBRef* graphic);
  ZIBErr (*GetGroupMatrix)(ZIBRef group, QGMMatrix* m);
  // The blending colour space of a transparency group, borrowed; nil for none.
  ZIBErr (*GetGroupColorSpace)(ZIBRef group, ZIBRef* space);
  ZIBErr (*GetGroupAlpha)(ZIBRef group, float* alpha);
  ZIBErr (*GetGroupBlendingMode)(ZIBRef group, int32* mode);
  ZIBErr (*IsKnockout)(ZIBRef group, int32* knockout);
  ZIBErr (*IsIsolated)(ZIBRef group, int32* isolated);
  ZIBErr (*CountGraphics)(ZIBRef group, uint32* count);
  ZIBErr (*GetNthGraphic)(ZIBRef group, uint32 n, ZIBRef* graphic);
};

struct QGMNewGraphicIteratorProcs {
  static constexpr const char* kName = "QGMNewGraphicIterator";
  static constexpr int32 kVersion = 1;
  ZIBErr (*NewIterator)(ZIBRef* out);
};

struct QGMGraphicIteratorProcs {
  static constexpr const char* kName = "QGMGraphicIterator";
  static constexpr int32 kVersion = 1;
  // How many groups enclose the graphic of the current call (0 for the walked group itself).
  ZIBErr (*GetDepth)(ZIBRef iterator, int32* depth);
};

// Leaf queries leave the out-parameter as the caller set it when the graphic leaves that value
// (the default the caller chose stands).
struct QGMGraphicProcs {
  static constexpr const char* kName = "QGMGraphic";
  static constexpr int32 kVersion = 1;
  ZIBErr (*GetType)(ZIBRef graphic, int32* type);
  // Borrowed path with its matrix (path space to the graphic's); nil when none.
  ZIBErr (*GetPath)(ZIBRef graphic, ZIBRef* path, QGMMatrix* m);
  ZIBErr (*GetColorServer)(ZIBRef graphic, ZIBRef* paint, QGMMatrix* m);
  ZIBErr (*GetAlphaServer)(ZIBRef graphic, ZIBRef* paint, QGMMatrix* m);
  ZIBErr (*GetAlpha)(ZIBRef graphic, float* alpha);
  ZIBErr (*GetOverPrint)(ZIBRef graphic, int32* overprint);
  ZIBErr (*GetOverPrintMode)(ZIBRef graphic, int32* mode);
  ZIBErr (*GetBlendingMode)(ZIBRef graphic, int32* mode);
  ZIBErr (*GetRenderIntent)(ZIBRef graphic, uint32* intent);
  ZIBErr (*GetMetadataType)(ZIBRef graphic, int32* type);
  // A marker's name (UTF-8, valid while the graphic lives) and dictionary (borrowed, nil for an end
  // marker).
  ZIBErr (*GetMetadataDict)(ZIBRef graphic, const char** name, ZIBRef* dict);
};

struct QGMNewGraphicProcs {
  static constexpr const char* kName = "QGMNewGraphic";
  static constexpr int32 kVersion = 1;
  ZIBErr (*NewLeaf)(ZIBRef path, const QGMMatrix* pathMatrix, ZIBRef colorPaint, const QGMMatrix* colorMatrix,
                    ZIBRef alphaPaint, const QGMMatrix* alphaMatrix, float alpha, int32 overprint, ZIBRef* out);
  ZIBErr (*SetOverPrintMode)(ZIBRef leaf, int32 mode);
  ZIBErr (*SetBlendingMode)(ZIBRef leaf, int32 mode);
  ZIBErr (*SetRenderIntent)(ZIBRef leaf, uint32 intent);
  ZIBErr (*NewMetadata)(int32 type, const char* name, ZIBRef dict, ZIBRef* out);
};

// ---- ports ------------------------------------------------------------------------------------------

struct QGMNewGraphixCapturePortProcs {
  static constexpr const char* kName = "QGMNewGraphixCapturePort";
  static constexpr int32 kVersion = 1;
  // A port that records everything drawn into it into `group`.
  ZIBErr (*NewCapturePort)(ZIBRef group, ZIBRef* out);
};

struct QGMNewGStateToGraphixPortProcs {
  static constexpr const char* kName = "QGMNewGStateToGraphixPort";
  static constexpr int32 kVersion = 1;
  // A port with a graphics state over a graphix port; it answers the QGM port and the GState port.
  ZIBErr (*NewGStatePort)(ZIBRef graphixPort, ZIBRef* out);
};

struct QGMNewRasterPortProcs {
  static constexpr const char* kName = "QGMNewRasterPort";
  static constexpr int32 kVersion = 1;
  ZIBErr (*NewImagePort)(ZIBRef image, ZIBRef* out);
};

struct QGMRasterPortProcs {
  static constexpr const char* kName = "QGMRasterPort";
  static constexpr int32 kVersion = 1;
  // Every pixel to no ink: 0 for subtractive components and alpha, full value for gray, RGB and L.
  ZIBErr (*Erase)(ZIBRef port);
  ZIBErr (*GetImage)(ZIBRef port, ZIBRef* image);
};

struct QGMNewGraphixRasterPortProcs {
  static constexpr const char* kName = "QGMNewGraphixRasterPort";
  static constexpr int32 kVersion = 1;
  ZIBErr (*NewPort)(ZIBRef rasterPort, ZIBRef* out);
};

// Drawing into any graphix port (a capture port records, a raster port renders).
struct QGMGraphixPortProcs {
  static constexpr const char* kName = "QGMGraphixPort";
  static constexpr int32 kVersion = 1;
  // Starts drawing into the device area `bounds` (pixels for a raster port) through m; started is 0
  // when nothing can be drawn (an empty area, a singular matrix).
  ZIBErr (*StartDrawingArea)(ZIBRef port, const int32 bounds[4], const QGMMatrix* m, int32* started);
  ZIBErr (*DrawGraphic)(ZIBRef port, ZIBRef graphic);
  ZIBErr (*EndDrawing)(ZIBRef port);
  // Opens a group (clip leaf may be nil) inside the current one; EndGroup closes the innermost.
  ZIBErr (*BeginGroup)(ZIBRef port, ZIBRef clip, const QGMMatrix* m, ZIBRef blendSpace, float alpha,
                       int32 blendMode, int32 knockout, int32 isolated);
  ZIBErr (*EndGroup)(ZIBRef port);
  ZIBErr (*AddMetadata)(ZIBRef port, int32 type, const char* name, ZIBRef dict);
};

struct QGMDisplayListProcs {
  static constexpr const char* kName = "QGMDisplayList";
  static constexpr int32 kVersion = 1;
  // A display list that plays the graphics of `group`.
  ZIBErr (*NewDisplayList)(ZIBRef group, ZIBRef* out);
  // Draws the list's graphics into the port (a GState or graphix port), in order.
  ZIBErr (*PlayDisplayList)(ZIBRef displayList, ZIBRef port, ZIBRef progress);
};
