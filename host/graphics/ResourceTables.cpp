// The procedure tables of counted containers, shared buffers, progress, atoms, dictionaries, colour
// spaces, paths, paints, images, OPI data and EPS containers, registered with the binder at load.
#include <cmath>
#include <cstring>

#include "graphics/ColorSpace.h"
#include "graphics/Dictionary.h"
#include "graphics/Graphic.h"
#include "graphics/Image.h"
#include "graphics/Paint.h"
#include "graphics/Path.h"
#include "graphics/TableSupport.h"
#include "graphics/Text.h"
#include "host/QGMProcs.h"

namespace qgm::tables {
namespace {

// ---- containers -------------------------------------------------------------------------------------

ProcSite sAddRef("ZIBContainer.AddRef"), sRelease("ZIBContainer.Release"),
    sRefCount("ZIBContainer.GetRefCount");

// The usual shape of an entry point here: pass the ProcSite, check the arguments, then act, with
// an error from any step returned unchanged. The condition works because success counts as false.
// An object of any kind can be counted, so the handle is tested for nil rather than resolved to
// one type.
ZIBErr ContainerAddRef(ZIBRef h) {
  if (auto e = sAddRef.Enter()) return e;
  if (!h) return kZIBErrNilArgument;
  FromHandle(h)->AddRef();
  return kZIBNoError;
}
ZIBErr ContainerRelease(ZIBRef h) {
  // Releasing is never failed on purpose: holders release while an error unwinds.
  if (!h) return kZIBErrNilArgument;
  // This may drop the last reference and destroy the object, so h must not be used after it.
  FromHandle(h)->Release();
  return kZIBNoError;
}
// The count is a snapshot that another holder can change straight after it is read, so it should
// not decide who owns the object.
ZIBErr ContainerRefCount(ZIBRef h, int32* count) {
  if (auto e = sRefCount.Enter()) return e;
  if (!h || !count) return kZIBErrNilArgument;
  *count = FromHandle(h)->RefCount();
  return kZIBNoError;
}
// Entries match the fields of the table type by position. ContainerAddRef and ContainerRelease
// have the same signature, so swapping them would still compile and would turn each retain into a
// release.
const ZIBContainerProcs kContainer{&ContainerAddRef, &ContainerRelease, &ContainerRefCount};

ProcSite sBufferData("ZIBSharedBuff.GetData");
// The caller gets a writable pointer but no reference to go with it, so it has to hold the buffer
// for as long as it uses the bytes.
ZIBErr BufferGetData(ZIBRef h, uint8** data, uint64* size) {
  if (auto e = sBufferData.Enter()) return e;
  SharedBuffer* b = nullptr;
  // The type of the second argument selects what the handle is resolved to, so the declaration of
  // b is part of the check. Output pointers are tested afterwards, so a bad handle is reported
  // ahead of a nil output.
  if (auto e = Resolve(h, &b)) return e;
  if (!data || !size) return kZIBErrNilArgument;
  *data = b->Data();
  *size = b->Size();
  return kZIBNoError;
}
const ZIBSharedBuffProcs kSharedBuff{&BufferGetData};

ProcSite sNullProgress("ZIBProgress.NewNullProgress");
ZIBErr NewNullProgress(ZIBRef* out) {
  if (auto e = sNullProgress.Enter()) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(Make<Progress>());
  return kZIBNoError;
}
const ZIBProgressProcs kProgress{&NewNullProgress};

// ---- atoms and dictionaries -------------------------------------------------------------------------

ProcSite sNewAtom("QIMAtom.NewStringAtom"), sAtomString("QIMAtom.GetString");
ZIBErr NewStringAtom(const char* text, ZIBRef* out) {
  if (auto e = sNewAtom.Enter()) return e;
  if (!text || !out) return kZIBErrNilArgument;
  *out = Hand(Atom::Make(text));
  return kZIBNoError;
}
// No length is passed out, so a caller sees the text up to its first zero byte. The atom has to be
// held while the text is read.
ZIBErr AtomGetString(ZIBRef h, const char** text) {
  if (auto e = sAtomString.Enter()) return e;
  Atom* a = nullptr;
  if (auto e = Resolve(h, &a)) return e;
  if (!text) return kZIBErrNilArgument;
  *text = a->Text().c_str();
  return kZIBNoError;
}
const QIMAtomProcs kAtom{&NewStringAtom, &AtomGetString};

ProcSite sNewDict("QGMNewDictionary.NewDictionary");
ZIBErr NewDictionary(ZIBRef* out) {
  if (auto e = sNewDict.Enter()) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(Dictionary::Make());
  return kZIBNoError;
}
const QGMNewDictionaryProcs kNewDictionary{&NewDictionary};

ProcSite sDictSet("QIMDictionary.Set"), sDictGet("QIMDictionary.Get"), sDictRemove("QIMDictionary.Remove"),
    sDictCount("QIMDictionary.Count"), sDictKey("QIMDictionary.GetNthKey");
// The value and its two callbacks are passed on exactly as given, without a nil test, so what they
// mean is between the caller and the dictionary. Both handles have to resolve before the
// dictionary is changed.
ZIBErr DictSet(ZIBRef d, ZIBRef key, void* value, ZIBRetainFn retain, ZIBReleaseFn release) {
  if (auto e = sDictSet.Enter()) return e;
  Dictionary* dict = nullptr;
  Atom* atom = nullptr;
  if (auto e = Resolve(d, &dict)) return e;
  if (auto e = Resolve(key, &atom)) return e;
  // Share makes a counted reference from the plain pointer, so the entry does not depend on the
  // caller keeping its own hold on the key.
  dict->Set(Ref<Atom>::Share(atom), value, retain, release);
  return kZIBNoError;
}
// The lookup goes by the text of the key and not by the identity of the atom, so a second atom
// made from the same string reaches the same entry.
ZIBErr DictGet(ZIBRef d, ZIBRef key, void** value) {
  if (auto e = sDictGet.Enter()) return e;
  Dictionary* dict = nullptr;
  Atom* atom = nullptr;
  if (auto e = Resolve(d, &dict)) return e;
  if (auto e = Resolve(key, &atom)) return e;
  if (!value) return kZIBErrNilArgument;
  *value = dict->Get(atom->Text());
  return kZIBNoError;
}
// Success does not tell whether the key was present; a caller that needs to know has to look
// before it removes.
ZIBErr DictRemove(ZIBRef d, ZIBRef key) {
  if (auto e = sDictRemove.Enter()) return e;
  Dictionary* dict = nullptr;
  Atom* atom = nullptr;
  if (auto e = Resolve(d, &dict)) return e;
  if (auto e = Resolve(key, &atom)) return e;
  dict->Remove(atom->Text());
  return kZIBNoError;
}
ZIBErr DictCount(ZIBRef d, int32* count) {
  if (auto e = sDictCount.Enter()) return e;
  Dictionary* dict = nullptr;
  if (auto e = Resolve(d, &dict)) return e;
  if (!count) return kZIBErrNilArgument;
  *count = dict->Count();
  return kZIBNoError;
}
ZIBErr DictNthKey(ZIBRef d, int32 n, ZIBRef* key) {
  if (auto e = sDictKey.Enter()) return e;
  Dictionary* dict = nullptr;
  if (auto e = Resolve(d, &dict)) return e;
  if (!key) return kZIBErrNilArgument;
  // The index is not tested here: a nil atom stands for one outside the keys and becomes
  // kZIBErrRange, with the caller's key left unwritten. A loop over the keys runs from 0 up to,
  // but not including, the result of DictCount.
  Atom* a = dict->NthKey(n);
  if (!a) return kZIBErrRange;
  *key = ToHandle(a);
  return kZIBNoError;
}
const QIMDictionaryProcs kDictionary{&DictSet, &DictGet, &DictRemove, &DictCount, &DictNthKey};

// ---- colour spaces ----------------------------------------------------------------------------------

ProcSite sNewBase("QGMNewColorSpace.NewBase"), sNewSep("QGMNewColorSpace.NewSeparation"),
    sNewDeviceN("QGMNewColorSpace.NewDeviceN"), sNewIndexed("QGMNewColorSpace.NewIndexed"),
    sNewNChannel("QGMNewColorSpace.NewNChannel");

ZIBErr NewBase(int32 gray, int32 rgb, int32 cmyk, int32 lab, int32 alpha, int32 reserved, ZIBRef* out) {
  if (auto e = sNewBase.Enter()) return e;
  if (!out) return kZIBErrNilArgument;
  // The reserved argument has to be 0, so a caller passing anything else gets an error instead of
  // having it silently ignored.
  if (reserved != 0) return kZIBErrRange;
  // The flags are tested in a fixed order and the first one set wins: rgb and cmyk both set give
  // RGB. With none set the family is -1, and a nil result from MakeDevice is reported as a range
  // error.
  const int32 family = gray ? kQGMFamilyGray : rgb ? kQGMFamilyRGB : cmyk ? kQGMFamilyCMYK : lab ? kQGMFamilyLab : -1;
  Ref<ColorSpace> cs = ColorSpace::MakeDevice(family, alpha != 0);
  if (!cs) return kZIBErrRange;
  *out = Hand(std::move(cs));
  return kZIBNoError;
}
ZIBErr NewSeparation(const char* colorant, ZIBRef alternate, ZIBRef* out) {
  if (auto e = sNewSep.Enter()) return e;
  if (!colorant || !out) return kZIBErrNilArgument;
  ColorSpace* alt = nullptr;
  // The alternate goes through ResolveOptional and, unlike the colorant, is not tested for nil
  // here. A failure still ends the call before anything is made.
  if (auto e = ResolveOptional(alternate, &alt)) return e;
  Ref<ColorSpace> cs = ColorSpace::MakeSeparation(colorant, Ref<ColorSpace>::Share(alt));
  if (!cs) return kZIBErrRange;
  *out = Hand(std::move(cs));
  return kZIBNoError;
}
ZIBErr NewDeviceN(int32 count, const char* const* colorants, ZIBRef alternate, ZIBRef* out) {
  if (auto e = sNewDeviceN.Enter()) return e;
  if (!colorants || !out) return kZIBErrNilArgument;
  // The count is checked before the loop because it decides how many pointers are read from
  // colorants. It cannot be compared with the real length of the array, which the caller has to
  // get right.
  if (count < 1 || count > kQGMMaxComponents) return kZIBErrRange;
  ColorSpace* alt = nullptr;
  if (auto e = ResolveOptional(alternate, &alt)) return e;
  std::vector<std::string> names;
  for (int32 i = 0; i < count; ++i) {
    // A std::string cannot be built from a nil pointer, so one nil entry fails the whole call. The
    // names are copied, which leaves the caller free to drop its strings after the call.
    if (!colorants[i]) return kZIBErrNilArgument;
    names.emplace_back(colorants[i]);
  }
  Ref<ColorSpace> cs = ColorSpace::MakeDeviceN(names, Ref<ColorSpace>::Share(alt));
  if (!cs) return kZIBErrRange;
  *out = Hand(std::move(cs));
  return kZIBNoError;
}
ZIBErr NewIndexed(ZIBRef base, int32 entries, const uint8* table, uint64 tableBytes, ZIBRef* out) {
  if (auto e = sNewIndexed.Enter()) return e;
  ColorSpace* b = nullptr;
  if (auto e = Resolve(base, &b)) return e;
  // A nil table is accepted together with a size of 0, and the vector below is then built from an
  // empty range.
  if (!out || (!table && tableBytes > 0)) return kZIBErrNilArgument;
  // The limits come before the copy, so a wild tableBytes is turned down instead of driving a huge
  // allocation. The cast to uint64 makes the product 64-bit, the same width as tableBytes.
  if (entries < 0 || entries > 65536 || tableBytes > uint64(65536) * kQGMMaxComponents) return kZIBErrRange;
  std::vector<uint8> t(table, table + tableBytes);
  Ref<ColorSpace> cs = ColorSpace::MakeIndexed(Ref<ColorSpace>::Share(b), entries, std::move(t));
  if (!cs) return kZIBErrRange;
  *out = Hand(std::move(cs));
  return kZIBNoError;
}
// The channels come from a list made by NewList and filled by ListAppend beforehand. The space
// that results can be read back through CsNChannelList, or one component at a time through
// CsNChannelDef.
ZIBErr NewNChannel(ZIBRef list, int32 withAlpha, ZIBRef* out) {
  if (auto e = sNewNChannel.Enter()) return e;
  ColorSpaceList* l = nullptr;
  if (auto e = Resolve(list, &l)) return e;
  if (!out) return kZIBErrNilArgument;
  Ref<ColorSpace> cs = ColorSpace::MakeNChannel(Ref<ColorSpaceList>::Share(l), withAlpha != 0);
  if (!cs) return kZIBErrRange;
  *out = Hand(std::move(cs));
  return kZIBNoError;
}
const QGMNewColorSpaceProcs kNewColorSpace{&NewBase, &NewSeparation, &NewDeviceN, &NewIndexed, &NewNChannel};

ProcSite sNewList("QGMNewColorSpaceList.New");
ZIBErr NewList(ZIBRef* out) {
  if (auto e = sNewList.Enter()) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(Make<ColorSpaceList>());
  return kZIBNoError;
}
const QGMNewColorSpaceListProcs kNewColorSpaceList{&NewList};

ProcSite sListAppend("QGMColorSpaceList.Append"), sListCount("QGMColorSpaceList.Count"),
    sListNth("QGMColorSpaceList.GetNth");
ZIBErr ListAppend(ZIBRef list, ZIBRef space) {
  if (auto e = sListAppend.Enter()) return e;
  ColorSpaceList* l = nullptr;
  ColorSpace* s = nullptr;
  if (auto e = Resolve(list, &l)) return e;
  if (auto e = Resolve(space, &s)) return e;
  // Tested before the append, so this call does not take a list past kQGMMaxComponents: a list
  // already holding that many is left as it was.
  if (l->Count() >= kQGMMaxComponents) return kZIBErrRange;
  l->Append(Ref<ColorSpace>::Share(s));
  return kZIBNoError;
}
ZIBErr ListCount(ZIBRef list, int32* count) {
  if (auto e = sListCount.Enter()) return e;
  ColorSpaceList* l = nullptr;
  if (auto e = Resolve(list, &l)) return e;
  if (!count) return kZIBErrNilArgument;
  *count = l->Count();
  return kZIBNoError;
}
ZIBErr ListNth(ZIBRef list, int32 n, ZIBRef* space) {
  if (auto e = sListNth.Enter()) return e;
  ColorSpaceList* l = nullptr;
  if (auto e = Resolve(list, &l)) return e;
  if (!space) return kZIBErrNilArgument;
  // As with dictionary keys, a nil result marks an index outside the list, and the caller's handle
  // is written just when there is a space to give.
  ColorSpace* s = l->Nth(n);
  if (!s) return kZIBErrRange;
  *space = ToHandle(s);
  return kZIBNoError;
}
const QGMColorSpaceListProcs kColorSpaceList{&ListAppend, &ListCount, &ListNth};

ProcSite sFamily("QGMColorSpace.GetFamily"), sNum("QGMColorSpace.NumComponents"),
    sNumColor("QGMColorSpace.NumColorComponents"), sHasAlpha("QGMColorSpace.HasAlpha"),
    sClone("QGMColorSpace.CloneAlpha"), sBase("QGMColorSpace.GetBaseCs"), sAlt("QGMColorSpace.GetAlternateCs"),
    sNList("QGMColorSpace.GetNChannelCsList"), sNDef("QGMColorSpace.GetNChannelDef"),
    sColorant("QGMColorSpace.GetDeviceNColorant"), sEntries("QGMColorSpace.GetIndexedNumEntries"),
    sComps("QGMColorSpace.GetIndexedNumComps"), sTable("QGMColorSpace.GetIndexedTable");

// The common front of the colour space getters: it passes the site, resolves the handle, then
// calls f with the space and returns what f returns. Each f tests its own output pointers, so a
// bad handle is reported first. The return statements inside one lambda must all deduce to the
// same type, which matters when a new error path is added.
template <class F>
ZIBErr WithSpace(ProcSite& site, ZIBRef h, F&& f) {
  if (auto e = site.Enter()) return e;
  ColorSpace* cs = nullptr;
  if (auto e = Resolve(h, &cs)) return e;
  return f(*cs);
}

ZIBErr CsFamily(ZIBRef h, int32* v) {
  // The comma expression stores the value and then yields kZIBNoError. When v is nil that branch
  // is not evaluated, so nothing is written through it. The other one-line getters use the same
  // form.
  return WithSpace(sFamily, h, [&](ColorSpace& cs) { return v ? (*v = cs.Family(), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr CsNum(ZIBRef h, int32* v) {
  return WithSpace(sNum, h, [&](ColorSpace& cs) { return v ? (*v = cs.NumComponents(), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr CsNumColor(ZIBRef h, int32* v) {
  return WithSpace(sNumColor, h,
                   [&](ColorSpace& cs) { return v ? (*v = cs.NumColorComponents(), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr CsHasAlpha(ZIBRef h, int32* v) {
  return WithSpace(sHasAlpha, h,
                   [&](ColorSpace& cs) { return v ? (*v = cs.HasAlpha() ? 1 : 0, kZIBNoError) : kZIBErrNilArgument; });
}
// Any non-zero alpha asks for a space with alpha. The result goes out through Hand, as newly made
// objects do in this code, whereas CsBase and CsAlternate pass the plain pointer of a related
// space through ToHandle.
ZIBErr CsClone(ZIBRef h, int32 alpha, ZIBRef* out) {
  return WithSpace(sClone, h, [&](ColorSpace& cs) {
    if (!out) return kZIBErrNilArgument;
    *out = Hand(cs.CloneAlpha(alpha != 0));
    return kZIBNoError;
  });
}
ZIBErr CsBase(ZIBRef h, ZIBRef* out) {
  return WithSpace(sBase, h, [&](ColorSpace& cs) { return out ? (*out = ToHandle(cs.Base()), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr CsAlternate(ZIBRef h, ZIBRef* out) {
  return WithSpace(sAlt, h,
                   [&](ColorSpace& cs) { return out ? (*out = ToHandle(cs.Alternate()), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr CsNChannelList(ZIBRef h, ZIBRef* out) {
  return WithSpace(sNList, h,
                   [&](ColorSpace& cs) { return out ? (*out = ToHandle(cs.NChannelList()), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr CsNChannelDef(ZIBRef h, int32 c, ZIBRef* space, int32* plate) {
  return WithSpace(sNDef, h, [&](ColorSpace& cs) {
    if (!space || !plate) return kZIBErrNilArgument;
    // The lookup fills locals first, so a component that cannot be found returns kZIBErrRange with
    // the caller's space and plate untouched.
    const ColorSpace* s = nullptr;
    int32 p = -1;
    if (!cs.NChannelDef(c, &s, &p)) return kZIBErrRange;
    *space = ToHandle(s);
    *plate = p;
    return kZIBNoError;
  });
}
ZIBErr CsColorant(ZIBRef h, int32 c, const char** name) {
  return WithSpace(sColorant, h, [&](ColorSpace& cs) {
    if (!name) return kZIBErrNilArgument;
    // A component in range may still have no name, in which case nil goes out with success; this
    // test keeps that answer apart from a bad index. With 4 colour components, 0 to 3 pass and 4
    // fails.
    if (c < 0 || c >= cs.NumColorComponents()) return kZIBErrRange;
    *name = cs.Colorant(c);
    return kZIBNoError;
  });
}
ZIBErr CsEntries(ZIBRef h, int32* v) {
  return WithSpace(sEntries, h, [&](ColorSpace& cs) { return v ? (*v = cs.IndexedEntries(), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr CsComps(ZIBRef h, int32* v) {
  return WithSpace(sComps, h, [&](ColorSpace& cs) { return v ? (*v = cs.IndexedComponents(), kZIBNoError) : kZIBErrNilArgument; });
}
// The size counts bytes and not entries: 256 entries of 3 one-byte components take 768. The data
// pointer of an empty vector may or may not be nil, so callers should test the size and not the
// pointer.
ZIBErr CsTable(ZIBRef h, const uint8** table, uint64* bytes) {
  return WithSpace(sTable, h, [&](ColorSpace& cs) {
    if (!table || !bytes) return kZIBErrNilArgument;
    *table = cs.IndexedTable().data();
    *bytes = cs.IndexedTable().size();
    return kZIBNoError;
  });
}
// Six of these getters take just a handle and an int32 pointer, so the compiler will not notice
// if, for example, CsNum and CsNumColor trade places. Keep the order in step with the table type.
const QGMColorSpaceProcs kColorSpace{&CsFamily,   &CsNum,        &CsNumColor,     &CsHasAlpha,   &CsClone,
                                     &CsBase,     &CsAlternate,  &CsNChannelList, &CsNChannelDef, &CsColorant,
                                     &CsEntries,  &CsComps,      &CsTable};

// ---- paths ------------------------------------------------------------------------------------------

ProcSite sNewPath("QGMNewPath.NewPath"), sNewTextPath("QGMNewPath.NewTextPath");
ZIBErr NewPath(uint32 opCount, const uint8* ops, uint32 pointCount, const float* points, uint32 flags,
               float lineWidth, ZIBRef* out) {
  if (auto e = sNewPath.Enter()) return e;
  // Nil arrays are allowed when their count is 0, so a path can be requested with no operators or
  // no points.
  if (!out || (opCount && !ops) || (pointCount && !points)) return kZIBErrNilArgument;
  // The cap is tested before any copying, and going past it is reported as lack of memory, while a
  // path that MakePlain turns down is a range error.
  if (int64(pointCount) > kQGMMaxPathPoints) return kZIBErrNoMemory;
  Path::Style style;
  // Just the width is taken from the caller. The cap, join and miter limit that PathStyle reads
  // back keep the defaults of Path::Style.
  style.lineWidth = lineWidth;
  // Both arrays are copied, so the caller keeps its own. Points are pairs of floats: 3 points read
  // 6 values. Widening pointCount to size_t before doubling avoids overflow in 32 bits where
  // size_t is wider.
  Ref<Path> p = Path::MakePlain(std::vector<uint8>(ops, ops + opCount),
                                std::vector<float>(points, points + size_t(pointCount) * 2), flags, style);
  if (!p) return kZIBErrRange;
  *out = Hand(std::move(p));
  return kZIBNoError;
}
ZIBErr NewTextPath(ZIBRef text, const QGMMatrix* m, float lineWidth, uint32 flags, ZIBRef* out) {
  if (auto e = sNewTextPath.Enter()) return e;
  Text* t = nullptr;
  // The handle must resolve to a Text although it is then shared as a plain Object. Outline casts
  // it back to Text without a test, so this check must not be loosened to other kinds.
  if (auto e = Resolve(text, &t)) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(Path::MakeText(Ref<Object>::Share(t), m ? *m : QGMMatrix{}, lineWidth, flags));
  return kZIBNoError;
}
const QGMNewPathProcs kNewPath{&NewPath, &NewTextPath};

ProcSite sPathType("QGMPath.GetPathType"), sPathPoints("QGMPath.GetPathPoints"),
    sPathSegments("QGMPath.GetPathSegments"), sPathText("QGMPath.GetPathText"), sPathBox("QGMPath.GetBoundingBox"),
    sPathStyle("QGMPath.GetLineStyle");
ZIBErr PathType(ZIBRef h, int32* type) {
  if (auto e = sPathType.Enter()) return e;
  Path* p = nullptr;
  if (auto e = Resolve(h, &p)) return e;
  if (!type) return kZIBErrNilArgument;
  *type = p->Type();
  return kZIBNoError;
}
ZIBErr PathPoints(ZIBRef h, uint32* count, const float** points, float* lineWidth, uint32* flags) {
  if (auto e = sPathPoints.Enter()) return e;
  Path* p = nullptr;
  if (auto e = Resolve(h, &p)) return e;
  if (!count || !points || !lineWidth || !flags) return kZIBErrNilArgument;
  // The type is tested before any output is written, so a text path leaves all four values
  // untouched. PathType lets a caller choose between this call and PathText beforehand.
  if (p->Type() != kQGMPathPlain) return kZIBErrWrongType;
  *count = p->PointCount();
  *points = p->Points().data();
  *lineWidth = p->GetStyle().lineWidth;
  *flags = p->Flags();
  return kZIBNoError;
}
ZIBErr PathSegments(ZIBRef h, uint32* count, const uint8** ops) {
  if (auto e = sPathSegments.Enter()) return e;
  Path* p = nullptr;
  if (auto e = Resolve(h, &p)) return e;
  if (!count || !ops) return kZIBErrNilArgument;
  *count = uint32(p->Ops().size());
  *ops = p->Ops().data();
  return kZIBNoError;
}
// The matrix goes out as a pointer to its first member inside the path, so it stays usable only
// while the path is alive. The text handle is likewise passed without an AddRef in this function.
ZIBErr PathText(ZIBRef h, ZIBRef* text, const float** matrix, float* lineWidth, uint32* flags) {
  if (auto e = sPathText.Enter()) return e;
  Path* p = nullptr;
  if (auto e = Resolve(h, &p)) return e;
  if (!text || !matrix || !lineWidth || !flags) return kZIBErrNilArgument;
  if (p->Type() != kQGMPathText) return kZIBErrWrongType;
  *text = ToHandle(p->Text());
  *matrix = &p->TextMatrix().a;
  *lineWidth = p->GetStyle().lineWidth;
  *flags = p->Flags();
  return kZIBNoError;
}
ZIBErr PathBox(ZIBRef h, const QGMMatrix* m, float box[4]) {
  if (auto e = sPathBox.Enter()) return e;
  Path* p = nullptr;
  if (auto e = Resolve(h, &p)) return e;
  // An array parameter is a plain pointer in C++, so this nil test is meaningful, while the size
  // of 4 is not enforced and the caller must provide that room.
  if (!box) return kZIBErrNilArgument;
  QRRect r;
  // A path without bounds is not an error: the call succeeds and box keeps what the caller had in
  // it. Callers that need to notice this should fill box with a recognisable value first.
  if (!p->Bounds(MatrixOr(m), &r)) return kZIBNoError;
  // The order is left, top, right, bottom, and each bound is narrowed to float on the way out.
  box[0] = float(r.Left()), box[1] = float(r.Top()), box[2] = float(r.Right()), box[3] = float(r.Bottom());
  return kZIBNoError;
}
ZIBErr PathStyle(ZIBRef h, int32* cap, int32* join, float* miter) {
  if (auto e = sPathStyle.Enter()) return e;
  Path* p = nullptr;
  if (auto e = Resolve(h, &p)) return e;
  if (!cap || !join || !miter) return kZIBErrNilArgument;
  *cap = p->GetStyle().cap, *join = p->GetStyle().join, *miter = p->GetStyle().miterLimit;
  return kZIBNoError;
}
const QGMPathProcs kPath{&PathType, &PathPoints, &PathSegments, &PathText, &PathBox, &PathStyle};

// ---- paints -----------------------------------------------------------------------------------------

ProcSite sNewConstant("QGMNewPaint.NewConstant"), sNewImagePaint("QGMNewPaint.NewImagePaint"),
    sNewPattern("QGMNewPaint.NewPattern"), sNewPatternList("QGMNewPaint.NewPatternFromDisplayList"),
    sNewAxial("QGMNewPaint.NewAxialShading"), sNewRadial("QGMNewPaint.NewRadialShading"),
    sNewEPSPaint("QGMNewPaint.NewEPSPaint"), sNewOther("QGMNewPaint.NewOtherPaint");

ZIBErr NewConstant(ZIBRef space, const float* values, int32 count, ZIBRef* out) {
  if (auto e = sNewConstant.Enter()) return e;
  ColorSpace* cs = nullptr;
  if (auto e = Resolve(space, &cs)) return e;
  if (!out || (count > 0 && !values)) return kZIBErrNilArgument;
  // The count leaves alpha out, so a CMYK constant takes 4 values with or without alpha. This also
  // stops a negative count, which passes the test above and would give the vector an invalid
  // range.
  if (count != cs->NumColorComponents()) return kZIBErrRange;
  Ref<Paint> p = Paint::MakeConstant(Ref<ColorSpace>::Share(cs), std::vector<float>(values, values + count));
  if (!p) return kZIBErrRange;
  *out = Hand(std::move(p));
  return kZIBNoError;
}
ZIBErr NewImagePaint(ZIBRef image, const QGMMatrix* m, ZIBRef* out) {
  if (auto e = sNewImagePaint.Enter()) return e;
  Image* img = nullptr;
  if (auto e = Resolve(image, &img)) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(Paint::MakeImage(Ref<Image>::Share(img), m ? *m : QGMMatrix{}));
  return kZIBNoError;
}
ZIBErr NewPattern(ZIBRef group, const QGMMatrix* m, ZIBRef* out) {
  if (auto e = sNewPattern.Enter()) return e;
  Graphic* g = nullptr;
  if (auto e = Resolve(group, &g)) return e;
  if (!out) return kZIBErrNilArgument;
  // The group has already resolved to a Graphic here, so a nil paint is blamed on the sort of
  // graphic it is and reported as a wrong type, not as a range error.
  Ref<Paint> p = Paint::MakePattern(Ref<Graphic>::Share(g), m ? *m : QGMMatrix{});
  if (!p) return kZIBErrWrongType;
  *out = Hand(std::move(p));
  return kZIBNoError;
}
ZIBErr NewPatternList(ZIBRef list, const QGMMatrix* m, ZIBRef* out) {
  if (auto e = sNewPatternList.Enter()) return e;
  DisplayList* d = nullptr;
  if (auto e = Resolve(list, &d)) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(Paint::MakePattern(Ref<DisplayList>::Share(d), m ? *m : QGMMatrix{}));
  return kZIBNoError;
}
// Turns the two flat arrays of a shading into stops for NewAxial and NewRadial. The colours lie
// one after another, NumColorComponents values to a stop: in CMYK, stop 0 takes values 0 to 3 and
// stop 1 takes 4 to 7. The caller must supply stops times that number of floats, since the array's
// length cannot be tested here.
ZIBErr MakeStops(const ColorSpace& cs, int32 stops, const float* positions, const float* values,
                 std::vector<Paint::Stop>& out) {
  // Bounding the number of stops first keeps the loop and its copies small and rules out zero or
  // negative counts before either array is read.
  if (stops < 1 || stops > 4096) return kZIBErrRange;
  if (!positions || !values) return kZIBErrNilArgument;
  const int32 n = cs.NumColorComponents();
  for (int32 i = 0; i < stops; ++i)
    out.push_back({positions[i], std::vector<float>(values + size_t(i) * size_t(n), values + size_t(i + 1) * size_t(n))});
  return kZIBNoError;
}
ZIBErr NewAxial(ZIBRef space, const float coords[4], int32 stops, const float* positions, const float* values,
                int32 extendStart, int32 extendEnd, ZIBRef* out) {
  if (auto e = sNewAxial.Enter()) return e;
  ColorSpace* cs = nullptr;
  if (auto e = Resolve(space, &cs)) return e;
  if (!coords || !out) return kZIBErrNilArgument;
  std::vector<Paint::Stop> s;
  // The stops are copied into s, which is then moved into the paint, so the caller's arrays are
  // not needed once the call returns.
  if (auto e = MakeStops(*cs, stops, positions, values, s)) return e;
  Ref<Paint> p = Paint::MakeAxial(Ref<ColorSpace>::Share(cs), coords, std::move(s), extendStart, extendEnd);
  if (!p) return kZIBErrRange;
  *out = Hand(std::move(p));
  return kZIBNoError;
}
// The steps are those of NewAxial, with six coordinates where an axial shading takes four. A
// caller passing a shorter array would be read past its end, as the size in the signature is not
// enforced.
ZIBErr NewRadial(ZIBRef space, const float coords[6], int32 stops, const float* positions, const float* values,
                 int32 extendStart, int32 extendEnd, ZIBRef* out) {
  if (auto e = sNewRadial.Enter()) return e;
  ColorSpace* cs = nullptr;
  if (auto e = Resolve(space, &cs)) return e;
  if (!coords || !out) return kZIBErrNilArgument;
  std::vector<Paint::Stop> s;
  if (auto e = MakeStops(*cs, stops, positions, values, s)) return e;
  Ref<Paint> p = Paint::MakeRadial(Ref<ColorSpace>::Share(cs), coords, std::move(s), extendStart, extendEnd);
  if (!p) return kZIBErrRange;
  *out = Hand(std::move(p));
  return kZIBNoError;
}
ZIBErr NewEPSPaint(ZIBRef container, ZIBRef* out) {
  if (auto e = sNewEPSPaint.Enter()) return e;
  EPSContainer* c = nullptr;
  if (auto e = Resolve(container, &c)) return e;
  if (!out) return kZIBErrNilArgument;
  *out = Hand(Paint::MakeEPS(Ref<EPSContainer>::Share(c)));
  return kZIBNoError;
}
ZIBErr NewOther(int32 type, ZIBRef space, ZIBRef* out) {
  if (auto e = sNewOther.Enter()) return e;
  // ResolveOptional is used because the space may be left out for this kind of paint. The type
  // number is not examined here, and a nil paint from MakeOther becomes kZIBErrRange.
  ColorSpace* cs = nullptr;
  if (auto e = ResolveOptional(space, &cs)) return e;
  if (!out) return kZIBErrNilArgument;
  Ref<Paint> p = Paint::MakeOther(type, Ref<ColorSpace>::Share(cs));
  if (!p) return kZIBErrRange;
  *out = Hand(std::move(p));
  return kZIBNoError;
}
// NewImagePaint, NewPattern and NewPatternList share one signature, as handles of all kinds have
// the same type. A swapped pair would compile and then fail when the handle is resolved.
const QGMNewPaintProcs kNewPaint{&NewConstant, &NewImagePaint, &NewPattern, &NewPatternList,
                                 &NewAxial,    &NewRadial,     &NewEPSPaint, &NewOther};

ProcSite sPaintType("QGMPaint.GetType"), sPaintSpace("QGMPaint.GetColorSpace"),
    sPaintValues("QGMPaint.GetConstantValues"), sPaintImage("QGMPaint.GetImageParameters"),
    sPatternHas("QGMPaint.PatternHasGraphics"), sPatternParams("QGMPaint.GetPatternParameters"),
    sPatternParams2("QGMPaint.GetPatternParameters2"), sEPSParams("QGMPaint.GetEPSParameters"),
    sShading("QGMPaint.GetShadingParameters"), sShadingStop("QGMPaint.GetShadingStop");

// Does for paints what WithSpace does for colour spaces. Resolving proves that the handle is a
// paint but not which sort, so lambdas such as those of PaintValues and PaintImage test Type()
// before reading what belongs to one sort.
template <class F>
ZIBErr WithPaint(ProcSite& site, ZIBRef h, F&& f) {
  if (auto e = site.Enter()) return e;
  Paint* p = nullptr;
  if (auto e = Resolve(h, &p)) return e;
  return f(*p);
}

ZIBErr PaintType(ZIBRef h, int32* type) {
  return WithPaint(sPaintType, h, [&](Paint& p) { return type ? (*type = p.Type(), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr PaintSpace(ZIBRef h, ZIBRef* space) {
  return WithPaint(sPaintSpace, h,
                   [&](Paint& p) { return space ? (*space = ToHandle(p.Space()), kZIBNoError) : kZIBErrNilArgument; });
}
// The values are not copied for the caller, who must hold the paint while reading them. Their
// number matches the colour components of the space, as NewConstant insists on it.
ZIBErr PaintValues(ZIBRef h, const float** values, int32* count) {
  return WithPaint(sPaintValues, h, [&](Paint& p) {
    if (!values || !count) return kZIBErrNilArgument;
    if (p.Type() != kQGMPaintConstant) return kZIBErrWrongType;
    *values = p.Values().data();
    *count = int32(p.Values().size());
    return kZIBNoError;
  });
}
ZIBErr PaintImage(ZIBRef h, ZIBRef* image, QGMMatrix* m, int32* decode) {
  return WithPaint(sPaintImage, h, [&](Paint& p) {
    if (!image || !m || !decode) return kZIBErrNilArgument;
    if (p.Type() != kQGMPaintImage) return kZIBErrWrongType;
    *image = ToHandle(p.GetImage());
    *m = p.ImageMatrix();
    *decode = p.Decode() ? 1 : 0;
    return kZIBNoError;
  });
}
// A result of 1 means that PatternParams has a group to give. For 0 the pattern is still valid,
// and PatternParams2 is the call that reads a display list.
ZIBErr PatternHas(ZIBRef h, int32* has) {
  return WithPaint(sPatternHas, h, [&](Paint& p) {
    if (!has) return kZIBErrNilArgument;
    if (p.Type() != kQGMPaintPattern) return kZIBErrWrongType;
    *has = p.PatternGroup() ? 1 : 0;
    return kZIBNoError;
  });
}
ZIBErr PatternParams(ZIBRef h, ZIBRef* group, QGMMatrix* m) {
  return WithPaint(sPatternParams, h, [&](Paint& p) {
    if (!group || !m) return kZIBErrNilArgument;
    if (p.Type() != kQGMPaintPattern) return kZIBErrWrongType;
    *group = ToHandle(p.PatternGroup());
    *m = p.PatternMatrix();
    return kZIBNoError;
  });
}
ZIBErr PatternParams2(ZIBRef h, ZIBRef* list, QGMMatrix* m) {
  return WithPaint(sPatternParams2, h, [&](Paint& p) {
    if (!list || !m) return kZIBErrNilArgument;
    if (p.Type() != kQGMPaintPattern) return kZIBErrWrongType;
    *list = ToHandle(p.PatternList());
    *m = p.PatternMatrix();
    return kZIBNoError;
  });
}
// A paint of this type may have no container, so the proxy is looked up only after testing for
// one. Success therefore does not promise that either object exists.
ZIBErr EPSParams(ZIBRef h, ZIBRef* container, ZIBRef* image) {
  return WithPaint(sEPSParams, h, [&](Paint& p) {
    if (!container || !image) return kZIBErrNilArgument;
    if (p.Type() != kQGMPaintEPS) return kZIBErrWrongType;
    *container = ToHandle(p.Container());
    *image = ToHandle(p.Container() ? p.Container()->Proxy() : nullptr);
    return kZIBNoError;
  });
}
// Six floats are written for axial shadings too, although NewAxial takes four, so the caller needs
// room for six in both cases. The number of stops returned is the limit for the index given to
// ShadingStop.
ZIBErr ShadingParams(ZIBRef h, float coords[6], int32* extendStart, int32* extendEnd, int32* stops) {
  return WithPaint(sShading, h, [&](Paint& p) {
    if (!coords || !extendStart || !extendEnd || !stops) return kZIBErrNilArgument;
    if (p.Type() != kQGMPaintAxialShading && p.Type() != kQGMPaintRadialShading) return kZIBErrWrongType;
    std::memcpy(coords, p.Coords(), sizeof(float) * 6);
    *extendStart = p.ExtendStart() ? 1 : 0;
    *extendEnd = p.ExtendEnd() ? 1 : 0;
    *stops = int32(p.Stops().size());
    return kZIBNoError;
  });
}
ZIBErr ShadingStop(ZIBRef h, int32 n, float* position, const float** values) {
  return WithPaint(sShadingStop, h, [&](Paint& p) {
    if (!position || !values) return kZIBErrNilArgument;
    // The sign is tested before the cast to size_t, as -1 would otherwise turn into a huge index.
    // With 2 stops, 0 and 1 pass. The values of a stop carry no count; it is the number of colour
    // components of the paint's space.
    if (n < 0 || size_t(n) >= p.Stops().size()) return kZIBErrRange;
    *position = p.Stops()[size_t(n)].position;
    *values = p.Stops()[size_t(n)].values.data();
    return kZIBNoError;
  });
}
const QGMPaintProcs kPaint{&PaintType,   &PaintSpace,     &PaintValues, &PaintImage,    &PatternHas,
                           &PatternParams, &PatternParams2, &EPSParams,  &ShadingParams, &ShadingStop};

// ---- images, OPI, EPS -------------------------------------------------------------------------------

ProcSite sNewAlloc("QGMNewImage.NewAlloc"), sNewDeclared("QGMNewImage.NewDeclared"),
    sNewFromData("QGMNewImage.NewFromData");
// The order is left, top, right, bottom, the same as ImgBounds writes. The array is read without a
// nil test, so callers have to check it first.
Image::Bounds BoundsOf(const int32 b[4]) { return Image::Bounds{b[0], b[1], b[2], b[3]}; }
ZIBErr NewAlloc(const int32 bounds[4], ZIBRef space, int32 bits, ZIBRef* out) {
  if (auto e = sNewAlloc.Enter()) return e;
  ColorSpace* cs = nullptr;
  if (auto e = Resolve(space, &cs)) return e;
  if (!bounds || !out) return kZIBErrNilArgument;
  Ref<Image> img = Image::MakeAlloc(BoundsOf(bounds), Ref<ColorSpace>::Share(cs), bits);
  // A nil image carries no reason, so the bounds are used to choose the error: 0 by 10 pixels
  // gives kZIBErrRange, while 10 by 10 that still could not be made gives kZIBErrNoMemory.
  if (!img) return BoundsOf(bounds).Width() > 0 && BoundsOf(bounds).Height() > 0 ? kZIBErrNoMemory : kZIBErrRange;
  *out = Hand(std::move(img));
  return kZIBNoError;
}
ZIBErr NewDeclared(const int32 bounds[4], ZIBRef space, int32 bits, ZIBRef* out) {
  if (auto e = sNewDeclared.Enter()) return e;
  ColorSpace* cs = nullptr;
  if (auto e = Resolve(space, &cs)) return e;
  if (!bounds || !out) return kZIBErrNilArgument;
  Ref<Image> img = Image::MakeDeclared(BoundsOf(bounds), Ref<ColorSpace>::Share(cs), bits);
  // A failure has one meaning here, a range error, whatever the bounds were, in contrast to
  // NewAlloc.
  if (!img) return kZIBErrRange;
  *out = Hand(std::move(img));
  return kZIBNoError;
}
ZIBErr NewFromData(const int32 bounds[4], ZIBRef space, int32 bits, const uint8* data, uint64 size,
                   uint32 byteWidth, ZIBRef* out) {
  if (auto e = sNewFromData.Enter()) return e;
  ColorSpace* cs = nullptr;
  if (auto e = Resolve(space, &cs)) return e;
  // The data pointer is required even when size is 0, unlike the table of NewIndexed, where nil
  // goes with an empty size.
  if (!bounds || !out || !data) return kZIBErrNilArgument;
  Ref<Image> img = Image::MakeFromData(BoundsOf(bounds), Ref<ColorSpace>::Share(cs), bits, data, size, byteWidth);
  if (!img) return kZIBErrRange;
  *out = Hand(std::move(img));
  return kZIBNoError;
}
const QGMNewImageProcs kNewImage{&NewAlloc, &NewDeclared, &NewFromData};

ProcSite sImgBounds("QGMImage.GetBounds"), sImgSpace("QGMImage.GetColorSpace"),
    sImgBpc("QGMImage.GetBitsPerComponent"), sImgBpp("QGMImage.GetBitsPerPixel"), sImgOPI("QGMImage.GetOPI"),
    sImgSetOPI("QGMImage.SetOPI"), sImgBuffer("QGMImage.GetSharedBuffer"), sImgWidth("QGMImage.GetByteWidth");

// The image counterpart of WithSpace and WithPaint. The image is passed to f as a mutable
// reference, which ImgSetOPI needs in order to change it.
template <class F>
ZIBErr WithImage(ProcSite& site, ZIBRef h, F&& f) {
  if (auto e = site.Enter()) return e;
  Image* img = nullptr;
  if (auto e = Resolve(h, &img)) return e;
  return f(*img);
}
ZIBErr ImgBounds(ZIBRef h, int32 b[4]) {
  return WithImage(sImgBounds, h, [&](Image& img) {
    if (!b) return kZIBErrNilArgument;
    const Image::Bounds& ib = img.GetBounds();
    b[0] = ib.left, b[1] = ib.top, b[2] = ib.right, b[3] = ib.bottom;
    return kZIBNoError;
  });
}
ZIBErr ImgSpace(ZIBRef h, ZIBRef* cs) {
  return WithImage(sImgSpace, h, [&](Image& img) { return cs ? (*cs = ToHandle(img.Space()), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr ImgBpc(ZIBRef h, int32* v) {
  return WithImage(sImgBpc, h, [&](Image& img) { return v ? (*v = img.BitsPerComponent(), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr ImgBpp(ZIBRef h, int32* v) {
  return WithImage(sImgBpp, h, [&](Image& img) { return v ? (*v = img.BitsPerPixel(), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr ImgOPI(ZIBRef h, ZIBRef* opi) {
  return WithImage(sImgOPI, h, [&](Image& img) { return opi ? (*opi = ToHandle(img.GetOPI()), kZIBNoError) : kZIBErrNilArgument; });
}
ZIBErr ImgSetOPI(ZIBRef h, ZIBRef opi) {
  return WithImage(sImgSetOPI, h, [&](Image& img) {
    OPI* o = nullptr;
    // The handle is resolved before the image is touched, so a handle of the wrong kind leaves the
    // present OPI data in place.
    if (auto e = ResolveOptional(opi, &o)) return e;
    img.SetOPI(Ref<OPI>::Share(o));
    return kZIBNoError;
  });
}
ZIBErr ImgBuffer(ZIBRef h, ZIBRef* buffer, uint8** base, uint64* size) {
  return WithImage(sImgBuffer, h, [&](Image& img) {
    if (!buffer || !base || !size) return kZIBErrNilArgument;
    // An image can be without a buffer. The call still succeeds, with a nil base and a size of 0,
    // so callers must test base before they read or write samples. When there is a buffer, the
    // address is that of its own storage and changes made through it reach the image.
    SharedBuffer* b = img.Buffer();
    *buffer = ToHandle(b);
    *base = b ? b->Data() : nullptr;
    *size = b ? b->Size() : 0;
    return kZIBNoError;
  });
}
ZIBErr ImgWidth(ZIBRef h, uint32* v) {
  return WithImage(sImgWidth, h, [&](Image& img) { return v ? (*v = img.ByteWidth(), kZIBNoError) : kZIBErrNilArgument; });
}
const QGMImageProcs kImage{&ImgBounds, &ImgSpace, &ImgBpc, &ImgBpp, &ImgOPI, &ImgSetOPI, &ImgBuffer, &ImgWidth};

ProcSite sNewOPI("QGMOPI.NewOPI"), sOPIProxy("QGMOPI.GetProxy"), sOPIVersion("QGMOPI.GetVersion"),
    sOPIFile("QGMOPI.GetImageFile");
ZIBErr NewOPIData(int32 version, const char* file, int32 proxy, ZIBRef* out) {
  if (auto e = sNewOPI.Enter()) return e;
  if (!out) return kZIBErrNilArgument;
  // A nil file name is turned into an empty one, so leaving it out is not an error. Any non-zero
  // proxy counts as true, and OPIProxy reports it back as exactly 1.
  Ref<OPI> o = OPI::Make(version, file ? file : "", proxy != 0);
  if (!o) return kZIBErrRange;
  *out = Hand(std::move(o));
  return kZIBNoError;
}
ZIBErr OPIProxy(ZIBRef h, int32* proxy) {
  if (auto e = sOPIProxy.Enter()) return e;
  OPI* o = nullptr;
  if (auto e = Resolve(h, &o)) return e;
  if (!proxy) return kZIBErrNilArgument;
  *proxy = o->IsProxy() ? 1 : 0;
  return kZIBNoError;
}
ZIBErr OPIVersion(ZIBRef h, int32* version) {
  if (auto e = sOPIVersion.Enter()) return e;
  OPI* o = nullptr;
  if (auto e = Resolve(h, &o)) return e;
  if (!version) return kZIBErrNilArgument;
  *version = o->Version();
  return kZIBNoError;
}
// The name is passed out as a bare C string without its length. The caller should hold the OPI
// object while reading it and copy the text if it is needed longer.
ZIBErr OPIFile(ZIBRef h, const char** file) {
  if (auto e = sOPIFile.Enter()) return e;
  OPI* o = nullptr;
  if (auto e = Resolve(h, &o)) return e;
  if (!file) return kZIBErrNilArgument;
  *file = o->ImageFile().c_str();
  return kZIBNoError;
}
const QGMOPIProcs kOPI{&NewOPIData, &OPIProxy, &OPIVersion, &OPIFile};

ProcSite sNewContainer("QGMEPSContainer.NewContainer"), sEPSOPI("QGMEPSContainer.GetOPI"),
    sEPSBox("QGMEPSContainer.GetBoundingBox"), sEPSProxy("QGMEPSContainer.GetProxy");
ZIBErr NewContainer(const float bbox[4], ZIBRef proxy, ZIBRef opi, ZIBRef* out) {
  if (auto e = sNewContainer.Enter()) return e;
  if (!bbox || !out) return kZIBErrNilArgument;
  Image* img = nullptr;
  OPI* o = nullptr;
  // Both optional handles are resolved before the box is examined, so a bad handle is reported
  // ahead of a bad coordinate, and nothing has been made at either point.
  if (auto e = ResolveOptional(proxy, &img)) return e;
  if (auto e = ResolveOptional(opi, &o)) return e;
  for (int i = 0; i < 4; ++i) {
    // Infinity and NaN are both refused. NaN in particular compares false with everything, so it
    // could slip through later tests written as simple comparisons.
    if (!std::isfinite(bbox[i])) return kZIBErrRange;
  }
  *out = Hand(EPSContainer::Make(bbox, Ref<Image>::Share(img), Ref<OPI>::Share(o)));
  return kZIBNoError;
}
ZIBErr EPSOPI(ZIBRef h, ZIBRef* opi) {
  if (auto e = sEPSOPI.Enter()) return e;
  EPSContainer* c = nullptr;
  if (auto e = Resolve(h, &c)) return e;
  if (!opi) return kZIBErrNilArgument;
  *opi = ToHandle(c->GetOPI());
  return kZIBNoError;
}
ZIBErr EPSBox(ZIBRef h, float bbox[4]) {
  if (auto e = sEPSBox.Enter()) return e;
  EPSContainer* c = nullptr;
  if (auto e = Resolve(h, &c)) return e;
  if (!bbox) return kZIBErrNilArgument;
  // Four floats are copied out, so the box stays valid after the container is released, unlike the
  // handles from EPSOPI and EPSProxy.
  std::memcpy(bbox, c->BoundingBox(), sizeof(float) * 4);
  return kZIBNoError;
}
ZIBErr EPSProxy(ZIBRef h, ZIBRef* image) {
  if (auto e = sEPSProxy.Enter()) return e;
  EPSContainer* c = nullptr;
  if (auto e = Resolve(h, &c)) return e;
  if (!image) return kZIBErrNilArgument;
  *image = ToHandle(c->Proxy());
  return kZIBNoError;
}
const QGMEPSContainerProcs kEPSContainer{&NewContainer, &EPSOPI, &EPSBox, &EPSProxy};

// Initialising this constant is what registers the tables when the program loads; its value is not
// read here. Dynamic initialisation within one source file runs from top to bottom, so keeping
// this last means that the ProcSite objects above are constructed before a table can be found. The
// chain stops at the first Register that returns false, leaving the tables after it unregistered.
// A new table has to be added to the chain to be found.
[[maybe_unused]] const bool gRegistered = Register(kContainer) && Register(kSharedBuff) && Register(kProgress) &&
                         Register(kAtom) && Register(kNewDictionary) && Register(kDictionary) &&
                         Register(kNewColorSpace) && Register(kNewColorSpaceList) && Register(kColorSpaceList) &&
                         Register(kColorSpace) && Register(kNewPath) && Register(kPath) && Register(kNewPaint) &&
                         Register(kPaint) && Register(kNewImage) && Register(kImage) && Register(kOPI) &&
                         Register(kEPSContainer);

}  // namespace
}  // namespace qgm::tables
