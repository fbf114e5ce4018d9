// Writers of small real image, PDF and EPS files for the placed-file tests, made with the same
// libraries a user's tools use, so the readers meet real files.
#pragma once

#include <cstdio>
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace placedtest {

// lcms2 is asked twice: the first save, with a null buffer, just puts the needed size into n, and
// the second fills a vector of that size.
inline std::vector<uint8_t> SrgbProfile() {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(p, nullptr, &n);
  std::vector<uint8_t> out(n);
  cmsSaveProfileToMem(p, out.data(), &n);
  cmsCloseProfile(p);
  return out;
}

// Replaces an existing file. The stream is a temporary, so it is closed at the end of the
// statement and the bytes can be read back by path once the function returns.
inline void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Stream-buffer iterators copy raw bytes, whitespace included, and the empty braces are the
  // end-of-stream iterator. A file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), {}};
}

// The colour type and bit depth go to libpng unchanged, so they must be a pair PNG allows: RGB,
// for example, takes 8 or 16 bits but not 4.
struct PngSpec {
  uint32_t width = 4, height = 3;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  uint32_t pixelsPerMeter = 0;  // 0: no pHYs
  bool icc = false;
};

inline void WritePng(const std::filesystem::path& path, const PngSpec& spec) {
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {{0, 0, 0}, {255, 0, 0}};
  // A palette image must carry its palette; here index 0 is black and index 1 is red.
  if (spec.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 2);
  if (spec.pixelsPerMeter) png_set_pHYs(png, info, spec.pixelsPerMeter, spec.pixelsPerMeter, PNG_RESOLUTION_METER);
  std::vector<uint8_t> icc = spec.icc ? SrgbProfile() : std::vector<uint8_t>();
  if (spec.icc) png_set_iCCP(png, info, "sRGB", 0, icc.data(), png_uint_32(icc.size()));
  // The header chunks go out here, so the palette, resolution and profile have to be set on info
  // before this call.
  png_write_info(png, info);
  const int channels = spec.colorType == PNG_COLOR_TYPE_RGB         ? 3
                       : spec.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : spec.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                     : 1;
  // One row buffer serves the whole image. With the defaults it is 4 * 3 = 12 bytes; 16-bit
  // samples double that to 24.
  std::vector<uint8_t> row(size_t(spec.width) * channels * (spec.bitDepth == 16 ? 2 : 1), 0);
  // Palette samples must stay below the two entries set above, so 8-bit pixels alternate 0, 1, 0,
  // 1. Other colour types get 200 in every byte, alpha included.
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(spec.colorType == PNG_COLOR_TYPE_PALETTE ? i % 2 : 200);
  for (uint32_t y = 0; y < spec.height; ++y) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// The colour space and component count describe the same input pixels and must agree: 3 for
// JCS_RGB, 1 for JCS_GRAYSCALE, 4 for JCS_CMYK.
struct JpegSpec {
  uint32_t width = 8, height = 8;
  J_COLOR_SPACE space = JCS_RGB;
  int components = 3;
  int densityUnit = 1;  // 0 aspect only, 1 dpi, 2 dots per cm
  int density = 72;
  bool icc = false;
};

inline void WriteJpeg(const std::filesystem::path& path, const JpegSpec& spec) {
  FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before jpeg_create_compress, which already reports
  // failures through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = spec.width;
  c.image_height = spec.height;
  c.input_components = spec.components;
  c.in_color_space = spec.space;
  // This reads in_color_space and resets the density fields, so the space is set before it and the
  // density after it.
  jpeg_set_defaults(&c);
  c.density_unit = UINT8(spec.densityUnit);
  c.X_density = c.Y_density = UINT16(spec.density);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> icc = spec.icc ? SrgbProfile() : std::vector<uint8_t>();
  // The profile is stored in marker segments, which must be written after jpeg_start_compress and
  // before the first scanline.
  if (spec.icc) jpeg_write_icc_profile(&c, icc.data(), unsigned(icc.size()));
  std::vector<uint8_t> row(size_t(spec.width) * spec.components, 90);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// Setting alpha labels an extra sample but does not add one, so samples must already count it: RGB
// with alpha needs samples = 4.
struct TiffSpec {
  uint32_t width = 5, height = 4;
  uint16_t photometric = PHOTOMETRIC_SEPARATED;
  uint16_t samples = 4;
  uint16_t bits = 8;
  float resolution = 300;
  uint16_t unit = RESUNIT_INCH;
  bool icc = false;
  bool alpha = false;
};

inline void WriteTiff(const std::filesystem::path& path, const TiffSpec& spec) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, spec.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, spec.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, spec.bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, spec.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (spec.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
  if (spec.alpha) {
    uint16_t extra[1] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  // A resolution of 0 or less leaves out all three resolution tags, which gives a file that states
  // no resolution.
  if (spec.resolution > 0) {
    TIFFSetField(t, TIFFTAG_XRESOLUTION, spec.resolution);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, spec.resolution);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, spec.unit);
  }
  std::vector<uint8_t> icc = spec.icc ? SrgbProfile() : std::vector<uint8_t>();
  if (spec.icc) TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.data());
  // The row length is counted in bits and rounded up to whole bytes: 5 pixels * 4 samples * 8 bits
  // is 160 bits, or 20 bytes, while 5 one-bit pixels still need 1 byte.
  std::vector<uint8_t> row((size_t(spec.width) * spec.samples * spec.bits + 7) / 8, 0);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 7);
  for (uint32_t y = 0; y < spec.height; ++y) TIFFWriteScanline(t, row.data(), y, 0);
  // Closing writes the directory that holds the tags, so the file is not complete before this.
  TIFFClose(t);
}

// A two-page PDF with a spot colour, an embedded TrueType and a non-embedded Type 1 font (one of
// them a subset), a soft-masked graphics state and two optional-content groups, one off by default.
inline std::vector<uint8_t> MakePdf() {
  QPDF pdf;
  pdf.emptyPDF();
  // Objects made here are indirect, so a font or layer used in several places is written once and
  // referred to, not repeated.
  auto parse = [&](const std::string& s) { return pdf.makeIndirectObject(QPDFObjectHandle::parse(s)); };
  // The stream is no usable font program; its presence under /FontFile2 is what marks the font as
  // embedded.
  QPDFObjectHandle fontFile = pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, "not really a font"));
  QPDFObjectHandle descriptor = parse("<< /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans >>");
  descriptor.replaceKey("/FontFile2", fontFile);
  QPDFObjectHandle embedded = parse("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+DejaVuSans >>");
  embedded.replaceKey("/FontDescriptor", descriptor);
  QPDFObjectHandle plain = parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  QPDFObjectHandle on = parse("<< /Type /OCG /Name (Artwork) >>");
  QPDFObjectHandle off = parse("<< /Type /OCG /Name (Notes) >>");
  QPDFObjectHandle ocp = QPDFObjectHandle::parse("<< /D << /OFF [] >> >>");
  ocp.replaceKey("/OCGs", QPDFObjectHandle::newArray({on, off}));
  // The handles from getKey share the underlying array, so appending changes ocp itself. The entry
  // refers to the same object as the one in /OCGs.
  ocp.getKey("/D").getKey("/OFF").appendItem(off);
  pdf.getRoot().replaceKey("/OCProperties", ocp);
  for (int i = 0; i < 2; ++i) {
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", embedded);
    if (i == 1) fonts.replaceKey("/F2", plain);
    // The tint function runs linearly from no ink to full magenta and yellow, so a tint of 0.5
    // gives 0 0.5 0.5 0. In a PDF name, #20 stands for a space.
    QPDFObjectHandle res = QPDFObjectHandle::parse(
        "<< /ColorSpace << /CS0 [/Separation /PANTONE#20185#20C /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
        "/C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>] >> /ExtGState << /G0 << /SMask /None /CA 0.5 >> >> >>");
    res.replaceKey("/Font", fonts);
    // Both pages select just /F1, so the second page's /F2 can be found in its resources but not
    // in its content.
    QPDFObjectHandle contents = pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, "BT /F1 12 Tf ET"));
    QPDFObjectHandle page = parse(i == 0 ? "<< /Type /Page /MediaBox [0 0 200 100] /TrimBox [10 10 190 90] >>"
                                         : "<< /Type /Page /MediaBox [0 0 300 300] >>");
    page.replaceKey("/Resources", res);
    page.replaceKey("/Contents", contents);
    pdf.addPage(page, false);
  }
  QPDFWriter w(pdf);
  // Memory output must be chosen before write, and the buffer can be fetched after it.
  w.setOutputMemory();
  w.write();
  std::shared_ptr<Buffer> buf = w.getBufferSharedPointer();
  return {buf->getBuffer(), buf->getBuffer() + buf->getSize()};
}

}  // namespace placedtest
