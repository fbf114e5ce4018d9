#!/usr/bin/python3
"""Makes the image and PDF files that the example documents link, small and real.

  cover-rgb.png    RGB, 8 bits per channel, 64 x 40 pixels, 300 ppi (written here with zlib)
  plate-cmyk.tif   CMYK, 8 bits per channel, 64 x 64 pixels, 300 ppi, deflate (libtiff's raw2tiff
                   and tiffset)
  advert.pdf       one 200 x 200 pt page of vector art and a line of text (cairo)

Run once from the project root: tools/make-example-files.py. Needs python3-cairo and libtiff-tools;
the build never runs it. The example documents record each file's size (the sizes it prints): after
making the files again, put the new sizes into examples/brochure/brochure.qdoc and
examples/book/chapter-*.qdoc, or their links show as modified.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(ROOT, "examples", "images")
ART = os.path.join(ROOT, "examples", "art")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def make_png(path, width, height, ppi):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows += bytes((int(255 * x / (width - 1)), int(255 * y / (height - 1)), 160))
    ppm = round(ppi / 0.0254)
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += png_chunk(b"pHYs", struct.pack(">IIB", ppm, ppm, 1))
    data += png_chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def make_cmyk_tiff(path, size, ppi):
    raw = bytearray()
    for y in range(size):
        for x in range(size):
            # Cyan across, magenta down, a yellow square in the middle, a black frame.
            frame = x < 4 or y < 4 or x >= size - 4 or y >= size - 4
            middle = size // 4 <= x < 3 * size // 4 and size // 4 <= y < 3 * size // 4
            raw += bytes((x * 255 // (size - 1), y * 255 // (size - 1), 200 if middle else 0, 255 if frame else 0))
    with tempfile.NamedTemporaryFile(suffix=".raw", delete=False) as f:
        f.write(raw)
        source = f.name
    try:
        subprocess.run(["raw2tiff", "-w", str(size), "-l", str(size), "-b", "4", "-d", "byte", "-p", "cmyk",
                        "-c", "zip", source, path], check=True)
        subprocess.run(["tiffset", "-s", "282", str(ppi), path], check=True)
        subprocess.run(["tiffset", "-s", "283", str(ppi), path], check=True)
        subprocess.run(["tiffset", "-s", "296", "2", path], check=True)  # resolution in inches
    finally:
        os.unlink(source)


def make_pdf(path):
    import cairo

    surface = cairo.PDFSurface(path, 200, 200)
    surface.set_metadata(cairo.PDFMetadata.TITLE, "Spring advert")
    surface.set_metadata(cairo.PDFMetadata.CREATE_DATE, "2026-12-27T12:00:00Z")
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(0.95, 0.85, 0.2)
    ctx.rectangle(0, 0, 200, 200)
    ctx.fill()
    ctx.set_source_rgb(0.1, 0.3, 0.7)
    ctx.arc(100, 90, 55, 0, 6.283185307)
    ctx.fill()
    ctx.set_source_rgb(0, 0, 0)
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(22)
    ctx.move_to(38, 180)
    ctx.show_text("Spring sale")
    surface.finish()


def main():
    os.makedirs(IMAGES, exist_ok=True)
    os.makedirs(ART, exist_ok=True)
    make_png(os.path.join(IMAGES, "cover-rgb.png"), 64, 40, 300)
    make_cmyk_tiff(os.path.join(IMAGES, "plate-cmyk.tif"), 64, 300)
    make_pdf(os.path.join(ART, "advert.pdf"))
    for p in (os.path.join(IMAGES, "cover-rgb.png"), os.path.join(IMAGES, "plate-cmyk.tif"),
              os.path.join(ART, "advert.pdf")):
        print(os.path.relpath(p, ROOT), os.path.getsize(p), "bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
