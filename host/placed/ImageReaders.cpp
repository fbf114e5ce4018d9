// Raster facts and pixels from PNG (libpng), JPEG (libjpeg) and TIFF (libtiff), read from memory.
// Each library reports errors by longjmp (libpng, libjpeg) or a handler (libtiff); the C++ objects a
// reader fills live in the caller's frame, so a jump never skips a destructor.
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "placed/PlacedFacts.h"

namespace hostplaced {

namespace {

// Refuses an empty raster or a side above kMaxImageSide. It writes through reason without a null
// check, as the readers below do, so the public functions pass a local string and copy it out only
// when the caller gave a pointer.
bool SidesAllowed(uint64 w, uint64 h, std::string* reason) {
  if (w == 0 || h == 0) {
    *reason = "the image has no pixels";
    return false;
  }
  if (w > kMaxImageSide || h > kMaxImageSide) {
    *reason = "the image declares " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
              std::to_string(kMaxImageSide) + " on a side";
    return false;
  }
  return true;
}

// A compressed image cannot hold more than about a thousand times its size (deflate's limit is
// 1032:1; JPEG and the TIFF codecs stay below it for real pictures), so a small file that declares
// a huge raster is refused before its pixels are allocated and filled.
constexpr uint64 kMaxExpansion = 1024;
// 64 MiB, or 67,108,864 bytes: up to this decoded size the expansion ratio is not tested, so small
// files holding flat, highly compressible pictures still decode.
constexpr uint64 kAlwaysDecodedBytes = uint64(64) << 20;

// The pixel cap comes first, so the multiplication by channels starts from a bounded count. For
// 5000 x 5000 with 4 channels, if the pixel cap admits it, decoded is 100,000,000; that is above
// 64 MiB, and divided by 1024 gives 97,656, so a file of fewer bytes is refused. At 4000 x 4000
// the 64,000,000 bytes pass whatever the file size.
bool DecodeAllowed(uint64 w, uint64 h, uint32 channels, uint64 fileBytes, std::string* reason) {
  if (w * h > kMaxDecodedPixels) {
    *reason = "the image has " + std::to_string(w * h) + " pixels, more than the " +
              std::to_string(kMaxDecodedPixels) + " that are decoded";
    return false;
  }
  const uint64 decoded = w * h * std::max<uint32>(channels, 1);
  if (decoded > kAlwaysDecodedBytes && decoded / kMaxExpansion > fileBytes) {
    *reason = "the image declares " + std::to_string(w) + " x " + std::to_string(h) +
              " pixels, far more than its " + std::to_string(fileBytes) + " bytes can hold";
    return false;
  }
  return true;
}

// A profile that cannot be read does not fail the image: its reason is dropped, icc stays empty
// and iccBytes keeps the raw data.
void AttachIcc(ImageFacts& facts) {
  if (facts.iccBytes.empty()) return;
  std::string ignored;
  facts.icc = ReadIccProfile(facts.iccBytes, &ignored);
}

// ---- PNG ----

struct PngSource {
  const uint8* data;
  size_t size;
  size_t pos;
};

// Shared between ReadPng and PngError through libpng's error pointer: the message is written
// first, then the jump lands at the setjmp in ReadPng, which reads it.
struct PngJump {
  std::jmp_buf env;
  char message[200];
};

// libpng requires that an error handler does not return, hence the jump. A message longer than the
// buffer is cut to 199 characters and a terminator.
void PngError(png_structp png, png_const_charp msg) {
  auto* j = static_cast<PngJump*>(png_get_error_ptr(png));
  std::snprintf(j->message, sizeof j->message, "%s", msg ? msg : "PNG error");
  std::longjmp(j->env, 1);
}
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // pos never passes size, because it only advances after this test, so the subtraction cannot
  // wrap. png_error does not return, so a short read never reaches the copy.
  if (n > src->size - src->pos) png_error(png, "the file is cut short");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

// Reads the header and, when `raster` is given, the pixels. Only C calls and writes through
// pointers happen between setjmp and the end, so a longjmp out of libpng skips no destructor.
bool ReadPng(const std::vector<uint8>& bytes, ImageFacts* facts, Raster* raster, std::string* reason) {
  PngJump jump{};
  PngSource src{bytes.data(), bytes.size(), 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &jump, PngError, PngWarning);
  if (!png) {
    *reason = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Volatile because it changes after setjmp; without that its value would be indeterminate after
  // a longjmp, and the cleanup could free a wrong pointer. While it is null, delete[] does
  // nothing.
  png_bytep* volatile rows = nullptr;
  if (!info || setjmp(jump.env)) {
    delete[] rows;
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    *reason = std::string("not a readable PNG file: ") + jump.message;
    return false;
  }
  // Larger sides make png_read_info fail through PngError, so the decoding branch below needs no
  // SidesAllowed call, unlike the JPEG and TIFF readers.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  // Limits the memory libpng may allocate for one chunk to 64 MiB.
  png_set_chunk_malloc_max(png, png_alloc_size_t(64) << 20);
  png_set_read_fn(png, &src, PngRead);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
  facts->kind = FileKind::kPNG;
  facts->width = w;
  facts->height = h;
  facts->bitsPerComponent = uint32(depth);
  // A tRNS chunk gives transparency to types that have no alpha channel of their own, so gray, RGB
  // and palette images take their alpha flag from it.
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  switch (type) {
    case PNG_COLOR_TYPE_GRAY:
      facts->space = ColorSpace::kGray, facts->components = 1, facts->alpha = trns;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      facts->space = ColorSpace::kGray, facts->components = 1, facts->alpha = true;
      break;
    case PNG_COLOR_TYPE_RGB:
      facts->space = ColorSpace::kRGB, facts->components = 3, facts->alpha = trns;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      facts->space = ColorSpace::kRGB, facts->components = 3, facts->alpha = true;
      break;
    case PNG_COLOR_TYPE_PALETTE:
      facts->space = ColorSpace::kIndexed, facts->components = 1, facts->alpha = trns;
      break;
    default:
      break;
  }
  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  // pHYs counts pixels per metre, and an inch is 0.0254 m: 11811 becomes about 300 ppi. With an
  // unknown unit the values are only an aspect ratio, so the resolution is left unset.
  if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER && resX > 0 && resY > 0) {
    facts->ppiX = resX * 0.0254;
    facts->ppiY = resY * 0.0254;
  }
  png_charp iccName = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileLen = 0;
  // The profile pointer belongs to libpng's info struct, so the bytes are copied before that is
  // destroyed.
  if (png_get_iCCP(png, info, &iccName, &compression, &profile, &profileLen) && profile && profileLen > 0) {
    facts->iccBytes.assign(profile, profile + profileLen);
  }
  if (raster) {
    // Four channels are assumed whatever the type, as in CanDecode, so both give the same answer
    // for the same image. This return bypasses the setjmp cleanup and must destroy the structs
    // itself.
    if (!DecodeAllowed(w, h, 4, bytes.size(), reason)) {
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
    }
    // Gray of fewer than 8 bits stays packed as stored; palettes become RGB, transparency an alpha
    // channel, and gray below 8 bits with transparency 8-bit gray. 16 bits stay 16, high byte first
    // as the file holds them.
    if (type != PNG_COLOR_TYPE_GRAY || depth >= 8 || trns) png_set_expand(png);
    png_set_interlace_handling(png);
    // Must follow the transform calls and precede the queries below: it updates info so that
    // channels, row bytes and depth describe the expanded rows. An 8-bit palette image 100 pixels
    // wide with transparency then reports 4 channels and 400 bytes a row, not 1 and 100.
    png_read_update_info(png, info);
    const uint32 channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    raster->width = w;
    raster->height = h;
    raster->channels = channels;
    raster->bitsPerComponent = png_get_bit_depth(png, info);
    raster->space = (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) ? ColorSpace::kGray
                                                                                       : ColorSpace::kRGB;
    raster->alpha = channels == 2 || channels == 4;
    raster->pixels.assign(rowBytes * h, 0);
    // png_read_image wants a pointer for every row, because an interlaced image is filled in
    // several passes over the whole raster.
    rows = new png_bytep[h];
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = raster->pixels.data() + y * rowBytes;
    png_read_image(png, rows);
    delete[] rows;
    // Cleared after the delete, so the cleanup at the setjmp could not free the array a second
    // time.
    rows = nullptr;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---- JPEG ----

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf env;
  char message[JMSG_LENGTH_MAX];
  uint32 warnings;
};

// libjpeg goes on through corrupt data with a warning per fault; a file that keeps warning is
// damaged beyond use, and decoding it to the end would only waste time.
constexpr uint32 kMaxJpegWarnings = 100;

// libjpeg does not expect error_exit to return. The text is formatted before the jump, while cinfo
// still holds the message code and its parameters.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->env, 1);
}
void JpegOutput(j_common_ptr) {}
// Negative levels are corrupt-data warnings, other levels trace messages, which are dropped. The
// first 100 warnings are tolerated and the 101st ends the read through the same setjmp as a fatal
// error.
void JpegEmit(j_common_ptr cinfo, int level) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  if (level < 0 && ++e->warnings > kMaxJpegWarnings) {
    std::snprintf(e->message, sizeof e->message, "the data is corrupt");
    std::longjmp(e->env, 1);
  }
}

bool ReadJpeg(const std::vector<uint8>& bytes, ImageFacts* facts, Raster* raster, std::string* reason) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  // jpeg_std_error fills in all the default handlers, so the three replacements have to come after
  // it.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.output_message = JpegOutput;
  err.mgr.emit_message = JpegEmit;
  // Holds the profile buffer for the cleanup after a jump; volatile because it is assigned after
  // setjmp.
  JOCTET* volatile icc = nullptr;
  // Set before jpeg_create_decompress, since that call can already fail. cinfo starts zeroed, so
  // destroying it is valid even then, and free accepts the null icc.
  if (setjmp(err.env)) {
    std::free(icc);
    jpeg_destroy_decompress(&cinfo);
    *reason = std::string("not a readable JPEG file: ") + err.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = long(512) << 20;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // ICC profiles travel in APP2 markers, which libjpeg discards unless told to save them before
  // the header is read; without this line jpeg_read_icc_profile would find nothing.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  facts->kind = FileKind::kJPEG;
  facts->width = cinfo.image_width;
  facts->height = cinfo.image_height;
  facts->bitsPerComponent = uint32(cinfo.data_precision);
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      facts->space = ColorSpace::kGray, facts->components = 1;
      break;
    case JCS_RGB:
    case JCS_YCbCr:
      facts->space = ColorSpace::kRGB, facts->components = 3;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      facts->space = ColorSpace::kCMYK, facts->components = 4;
      break;
    default:
      facts->components = uint32(cinfo.num_components);
      break;
  }
  // Unit 1 is dots per inch and unit 2 dots per centimetre, so 118 per centimetre becomes 299.72
  // ppi. Unit 0 gives only an aspect ratio and is left out.
  if ((cinfo.density_unit == 1 || cinfo.density_unit == 2) && cinfo.X_density > 0 && cinfo.Y_density > 0) {
    const double k = cinfo.density_unit == 2 ? 2.54 : 1.0;
    facts->ppiX = cinfo.X_density * k;
    facts->ppiY = cinfo.Y_density * k;
  }
  unsigned int iccLen = 0;
  JOCTET* got = nullptr;
  // Joins the profile's marker segments into a buffer from malloc that the caller owns; each way
  // out from here on frees it through icc.
  if (jpeg_read_icc_profile(&cinfo, &got, &iccLen) && got) {
    icc = got;
    facts->iccBytes.assign(got, got + iccLen);
  }
  if (raster) {
    if (!SidesAllowed(cinfo.image_width, cinfo.image_height, reason) ||
        !DecodeAllowed(cinfo.image_width, cinfo.image_height, 4, bytes.size(), reason)) {
      std::free(icc);
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
    // libjpeg turns YCCK into CMYK but converts neither to RGB, so CMYK is requested for both.
    // Other images keep the library's default output space.
    if (facts->space == ColorSpace::kCMYK) cinfo.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&cinfo);
    const uint32 channels = uint32(cinfo.output_components);
    raster->width = cinfo.output_width;
    raster->height = cinfo.output_height;
    raster->channels = channels;
    raster->space = channels == 1 ? ColorSpace::kGray : channels == 4 ? ColorSpace::kCMYK : ColorSpace::kRGB;
    const size_t stride = size_t(cinfo.output_width) * channels;
    raster->pixels.assign(stride * cinfo.output_height, 0);
    // jpeg_read_scanlines advances output_scanline itself, so each turn takes its row address from
    // the counter.
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = raster->pixels.data() + size_t(cinfo.output_scanline) * stride;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Adobe's CMYK JPEGs store inverted ink values.
    if (channels == 4 && cinfo.saw_Adobe_marker) {
      for (uint8& v : raster->pixels) v = uint8(255 - v);
    }
    jpeg_finish_decompress(&cinfo);
  }
  std::free(icc);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// ---- TIFF ----

struct TiffSource {
  const uint8* data;
  uint64 size;
  uint64 pos;
  std::string* error;
};

// Returns what is left when less than n remains: with size 100 and pos 90, a request for 20 yields
// 10. Clamping pos to size keeps the subtraction from wrapping after a seek beyond the end.
tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TiffSource*>(h);
  if (n < 0) return 0;
  const uint64 k = std::min<uint64>(uint64(n), s->size - std::min(s->pos, s->size));
  std::memcpy(buf, s->data + s->pos, size_t(k));
  s->pos += k;
  return tmsize_t(k);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffSource*>(h);
  uint64 base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
  // Refuses an offset whose sum with base would wrap around; pos is unchanged then.
  if (off > UINT64_MAX - base) return toff_t(-1);
  s->pos = base + off;
  return s->pos;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
// Zero tells libtiff that no mapping is available, so it gets its data through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// Keeps only the first message, which is usually nearest the cause, and returns nonzero to mark it
// handled, so libtiff does not pass it on to its global handlers.
int TiffErrorHandler(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* s = static_cast<TiffSource*>(user);
  if (s && s->error && s->error->empty()) {
    char buf[256];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    *s->error = std::string(module ? module : "TIFF") + ": " + buf;
  }
  return 1;
}
int TiffWarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the handle on each return path of ReadTiff. It is declared there after src and libError,
// so it is destroyed before them, while the callbacks can still use both.
struct TiffCloser {
  TIFF* tif;
  ~TiffCloser() {
    if (tif) TIFFClose(tif);
  }
};

bool ReadTiff(const std::vector<uint8>& bytes, ImageFacts* facts, Raster* raster, std::string* reason) {
  std::string libError;
  TiffSource src{bytes.data(), bytes.size(), 0, &libError};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  // Limits a single allocation inside libtiff to 256 MiB, so a damaged tag cannot ask for more at
  // once.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(256) << 20);
  TIFFOpenOptionsSetErrorHandlerExtR(opts, TiffErrorHandler, &src);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, TiffWarningHandler, &src);
  TiffCloser tif{TIFFClientOpenExt("placed", "rm", &src, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                                   TiffMap, TiffUnmap, opts)};
  // libtiff has taken over the settings when the open returns, so the options can go whether or
  // not it succeeded.
  TIFFOpenOptionsFree(opts);
  // The library's own message wins over the general one given by the caller.
  const auto fail = [&](const std::string& what) {
    *reason = "not a readable TIFF file: " + (libError.empty() ? what : libError);
    return false;
  };
  if (!tif.tif) return fail("cannot open it");
  uint32 w = 0, h = 0;
  uint16 bits = 1, spp = 1, photometric = 0, inkset = INKSET_CMYK, planar = PLANARCONFIG_CONTIG;
  if (!TIFFGetField(tif.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.tif, TIFFTAG_IMAGELENGTH, &h))
    return fail("no image size");
  TIFFGetFieldDefaulted(tif.tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif.tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif.tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetField(tif.tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif.tif, TIFFTAG_INKSET, &inkset);
  uint16 extraCount = 0;
  uint16* extra = nullptr;
  TIFFGetFieldDefaulted(tif.tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  facts->kind = FileKind::kTIFF;
  facts->width = w;
  facts->height = h;
  facts->bitsPerComponent = bits;
  // Keeps the count within the samples a pixel has, which the subtraction for separated images
  // relies on.
  if (extraCount > spp) extraCount = spp;
  for (uint16 i = 0; i < extraCount && extra; ++i) {
    if (extra[i] == EXTRASAMPLE_ASSOCALPHA || extra[i] == EXTRASAMPLE_UNASSALPHA)
      facts->alpha = true;
    else
      ++facts->spotChannels;
  }
  facts->sampleBits.assign(spp, bits);
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      facts->space = ColorSpace::kGray, facts->components = 1;
      break;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YCBCR:
      facts->space = ColorSpace::kRGB, facts->components = 3;
      break;
    case PHOTOMETRIC_PALETTE:
      facts->space = ColorSpace::kIndexed, facts->components = 1;
      break;
    case PHOTOMETRIC_SEPARATED:
      // Five samples with one non-alpha extra give 4 components and one spot channel, so the image
      // still counts as CMYK. When the extras cover all samples, spp is used, so the count does
      // not drop to 0.
      facts->components = uint32(spp > extraCount ? spp - extraCount : spp);
      if (inkset == INKSET_CMYK && facts->components == 4) facts->space = ColorSpace::kCMYK;
      break;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
      facts->space = ColorSpace::kLab, facts->components = 3;
      break;
    default:
      facts->components = spp;
      break;
  }
  float rx = 0, ry = 0;
  uint16 unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif.tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  // The values are floats from the file, so infinities and NaN are refused along with zero and
  // negatives. Per centimetre, 118.11 becomes about 300 ppi.
  if (TIFFGetField(tif.tif, TIFFTAG_XRESOLUTION, &rx) && TIFFGetField(tif.tif, TIFFTAG_YRESOLUTION, &ry) &&
      std::isfinite(rx) && std::isfinite(ry) && rx > 0 && ry > 0 && unit != RESUNIT_NONE) {
    const double k = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    facts->ppiX = rx * k;
    facts->ppiY = ry * k;
  }
  uint32 iccLen = 0;
  void* icc = nullptr;
  // The pointer refers to memory libtiff owns until the handle closes, hence the copy.
  if (TIFFGetField(tif.tif, TIFFTAG_ICCPROFILE, &iccLen, &icc) && icc && iccLen > 0) {
    const uint8* p = static_cast<const uint8*>(icc);
    facts->iccBytes.assign(p, p + iccLen);
  }
  if (!raster) return true;
  // The size checks run only for decoding; for facts alone, ReadImageFacts tests the sides
  // afterwards.
  if (!SidesAllowed(w, h, reason) || !DecodeAllowed(w, h, 4, bytes.size(), reason)) return false;
  raster->width = w;
  raster->height = h;
  // Contiguous gray, RGB and CMYK of 8 or 16 bits, and gray of one sample with fewer bits, keep
  // their space and depth; everything else goes through libtiff's 8-bit RGBA conversion.
  const bool packedGray =
      facts->space == ColorSpace::kGray && spp == 1 && (bits == 1 || bits == 2 || bits == 4);
  // Tiled files are excluded because scanlines cannot be read from them, separate planes because a
  // scanline would hold one channel only, and YCbCr because its samples are not yet RGB although
  // its facts say so.
  const bool direct = (bits == 8 || bits == 16 || packedGray) && planar == PLANARCONFIG_CONTIG &&
                      !TIFFIsTiled(tif.tif) &&
                      (facts->space == ColorSpace::kGray || facts->space == ColorSpace::kCMYK ||
                       (facts->space == ColorSpace::kRGB && photometric == PHOTOMETRIC_RGB));
  if (direct) {
    raster->channels = spp;
    raster->bitsPerComponent = bits;
    raster->space = facts->space;
    raster->alpha = extraCount > 0;
    const tmsize_t line = TIFFScanlineSize(tif.tif);
    // Rows are laid out line bytes apart, so a length that differs from the raster's own RowBytes
    // would put every row after the first in the wrong place.
    if (line <= 0 || uint64(line) != raster->RowBytes()) return fail("unexpected scanline size");
    raster->pixels.assign(size_t(line) * h, 0);
    for (uint32 y = 0; y < h; ++y) {
      if (TIFFReadScanline(tif.tif, raster->pixels.data() + size_t(y) * size_t(line), y, 0) < 0) {
        raster->pixels.clear();
        return fail("cannot read row " + std::to_string(y));
      }
    }
    std::vector<uint8>& px = raster->pixels;
    if (bits == 16) {
      // libtiff hands out samples in the machine's order; the raster holds them high byte first.
      for (size_t i = 0; i + 1 < px.size(); i += 2) {
        // Going through a uint16 makes the result independent of the machine: the value 0x1234
        // ends up as 0x12, 0x34 on either byte order.
        uint16 v = 0;
        std::memcpy(&v, &px[i], 2);
        px[i] = uint8(v >> 8);
        px[i + 1] = uint8(v & 0xff);
      }
    }
    // Here 0 means white, so samples are complemented to make 0 black: an 8-bit 30 becomes 225,
    // and a 2-bit 1 becomes 2.
    if (photometric == PHOTOMETRIC_MINISWHITE) {
      if (packedGray) {
        // Every bit is a sample of the one channel.
        for (uint8& v : px) v = uint8(~v);
      } else {
        // The gray sample of each pixel; extra samples (alpha) keep their meaning.
        const size_t bytes = bits / 8;
        // Steps by whole pixels and flips only the first sample. With 16-bit gray plus alpha the
        // step is 4: bytes 0 and 1 are flipped, 2 and 3 are left alone.
        for (size_t i = 0; i < px.size(); i += bytes * spp)
          for (size_t b = 0; b < bytes && i + b < px.size(); ++b) px[i + b] = uint8(~px[i + b]);
      }
    }
    return true;
  }
  // One packed uint32 per pixel, top row first whatever orientation the file declares. The macros
  // below unpack it, so the R, G, B, A byte order does not depend on the machine.
  std::vector<uint32> rgba(size_t(w) * h);
  if (!TIFFReadRGBAImageOriented(tif.tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0))
    return fail("cannot decode");
  raster->channels = 4;
  raster->space = ColorSpace::kRGB;
  raster->alpha = true;
  raster->pixels.resize(rgba.size() * 4);
  for (size_t i = 0; i < rgba.size(); ++i) {
    raster->pixels[i * 4 + 0] = uint8(TIFFGetR(rgba[i]));
    raster->pixels[i * 4 + 1] = uint8(TIFFGetG(rgba[i]));
    raster->pixels[i * 4 + 2] = uint8(TIFFGetB(rgba[i]));
    raster->pixels[i * 4 + 3] = uint8(TIFFGetA(rgba[i]));
  }
  return true;
}

// Chooses the reader from the bytes themselves. A null raster asks for facts only; reason must not
// be null.
bool ReadRaster(const std::vector<uint8>& bytes, ImageFacts* facts, Raster* raster, std::string* reason) {
  switch (SniffKind(bytes)) {
    case FileKind::kPNG:
      return ReadPng(bytes, facts, raster, reason);
    case FileKind::kJPEG:
      return ReadJpeg(bytes, facts, raster, reason);
    case FileKind::kTIFF:
      return ReadTiff(bytes, facts, raster, reason);
    default:
      *reason = "not a PNG, JPEG or TIFF image";
      return false;
  }
}

}  // namespace

std::optional<ImageFacts> ReadImageFacts(const std::vector<uint8>& bytes, std::string* reason) {
  std::string why;
  ImageFacts facts;
  // The sides are checked here because the JPEG and TIFF readers test them only when decoding.
  // Facts may still describe an image too large to decode, which CanDecode answers.
  if (!ReadRaster(bytes, &facts, nullptr, &why) || !SidesAllowed(facts.width, facts.height, &why)) {
    if (reason) *reason = why;
    return std::nullopt;
  }
  AttachIcc(facts);
  // Only the TIFF reader fills sampleBits. For the others it is derived: 8-bit RGB with alpha gets
  // four entries of 8.
  if (facts.sampleBits.empty())
    facts.sampleBits.assign(facts.components + (facts.alpha ? 1 : 0), facts.bitsPerComponent);
  return facts;
}

// Applies the test the readers make before allocating pixels, so a caller can learn the answer
// from the facts without decoding.
bool CanDecode(const ImageFacts& facts, uint64 fileBytes, std::string* reason) {
  std::string why;
  if (!DecodeAllowed(facts.width, facts.height, 4, fileBytes, &why)) {
    if (reason) *reason = why;
    return false;
  }
  return true;
}

// The facts are needed only while reading and are dropped. On failure the raster, perhaps partly
// filled, is dropped too, so callers never see half an image from a failed read.
std::optional<Raster> DecodeImage(const std::vector<uint8>& bytes, std::string* reason) {
  std::string why;
  ImageFacts facts;
  Raster raster;
  if (!ReadRaster(bytes, &facts, &raster, &why)) {
    if (reason) *reason = why;
    return std::nullopt;
  }
  return raster;
}

}  // namespace hostplaced
