#!/usr/bin/env python3
"""Build-time resource compiler of the platform layer.

Skin bitmaps and icons are authored as SVG; rsvg-convert rasterises each one
to a PNG of the exact size wanted, and this script takes it from there:

  bitmap IN.png W H OUT.bmp
      Writes a 24-bit uncompressed BMP of exactly W x H pixels (rows
      bottom-up, padded to 4 bytes). Transparent parts are laid over black,
      the colour the controls fill with before they draw a bitmap. A PNG of
      any other size fails the build rather than being resized here.

  source OUT.cpp NAME [--bitmap ID FILE.bmp W H]... [--icon ID FILE.png W H]...
      Writes a C++ source that holds every resource as bytes and registers it
      by number when the program starts: bitmaps as their device-independent
      bitmap (header and rows, without the file header), icons as RGBA rows
      top-down, one image per --icon (an icon number may be given more than
      once, one image per size). Duplicate bitmap numbers fail the build.

Only the Python standard library is used (zlib for PNG's compression).
"""
import struct
import sys
import zlib


def fail(message):
    sys.stderr.write("resource_compiler: " + message + "\n")
    sys.exit(1)


def read_png(path):
    """Returns (width, height, rows of RGBA bytes) of an 8-bit PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + ": not a PNG file")
    pos = 8
    header = None
    compressed = bytearray()
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if header is None:
        fail(path + ": no image header")
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        fail(path + ": only non-interlaced 8-bit RGB or RGBA PNG is read")
    raw = zlib.decompress(bytes(compressed))
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        unfilter(kind, line, previous, channels, path)
        rows.append(line)
        previous = line
    if channels == 3:
        rows = [expand_rgb(line) for line in rows]
    return width, height, rows


def unfilter(kind, line, previous, bpp, path):
    if kind == 0:
        return
    for i in range(len(line)):
        left = line[i - bpp] if i >= bpp else 0
        up = previous[i]
        if kind == 1:
            line[i] = (line[i] + left) & 0xFF
        elif kind == 2:
            line[i] = (line[i] + up) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
        elif kind == 4:
            upper_left = previous[i - bpp] if i >= bpp else 0
            p = left + up - upper_left
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
            if pa <= pb and pa <= pc:
                predictor = left
            elif pb <= pc:
                predictor = up
            else:
                predictor = upper_left
            line[i] = (line[i] + predictor) & 0xFF
        else:
            fail(path + ": unknown PNG row filter %d" % kind)


def expand_rgb(line):
    out = bytearray()
    for i in range(0, len(line), 3):
        out += line[i:i + 3] + b"\xff"
    return out


def dib_row_bytes(width):
    return (width * 3 + 3) // 4 * 4


def make_bitmap(png_path, width, height, bmp_path):
    w, h, rows = read_png(png_path)
    if (w, h) != (width, height):
        fail("%s: rasterised to %dx%d, %dx%d wanted" % (png_path, w, h, width, height))
    padding = dib_row_bytes(width) - width * 3
    pixels = bytearray()
    for line in reversed(rows):  # a DIB keeps its rows bottom-up
        for x in range(width):
            r, g, b, a = line[4 * x:4 * x + 4]
            # Over black: each channel scaled by its coverage, rounded.
            pixels += bytes(((b * a + 127) // 255, (g * a + 127) // 255, (r * a + 127) // 255))
        pixels += b"\0" * padding
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(bmp_path, "wb") as f:
        f.write(file_header + info + pixels)


def read_bmp_dib(path, width, height):
    """The DIB part of a BMP file written by make_bitmap, checked again."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM" or len(data) < 54:
        fail(path + ": not a BMP file")
    size, w, h, planes, bits, compression = struct.unpack("<IiiHHI", data[14:34])
    if size != 40 or planes != 1 or bits != 24 or compression != 0:
        fail(path + ": not a 24-bit uncompressed bitmap")
    if (w, abs(h)) != (width, height):
        fail("%s: %dx%d, %dx%d wanted" % (path, w, abs(h), width, height))
    dib = data[14:]
    if len(dib) < 40 + dib_row_bytes(width) * height:
        fail(path + ": pixel rows cut short")
    return dib


def byte_lines(data):
    out = []
    for i in range(0, len(data), 24):
        out.append("    " + ",".join(str(b) for b in data[i:i + 24]) + ",")
    return "\n".join(out)


def make_source(out_path, name, bitmaps, icons):
    seen = set()
    for number, _, _, _ in bitmaps:
        if number in seen:
            fail("bitmap %d given twice for %s" % (number, name))
        seen.add(number)
    parts = [
        "// Generated by platform/resources/resource_compiler.py for %s; do not edit." % name,
        '#include "platform/resources/resources.h"',
        "",
        "#include <cstdint>",
        "",
        "namespace {",
        "",
    ]
    calls = []
    for number, path, width, height in bitmaps:
        dib = read_bmp_dib(path, width, height)
        parts.append("alignas(4) const std::uint8_t kBitmap%d[] = {\n%s\n};" % (number, byte_lines(dib)))
        calls.append("        plat::RegisterBitmapResource(%d, kBitmap%d, sizeof kBitmap%d);"
                     % (number, number, number))
    for index, (number, path, width, height) in enumerate(icons):
        w, h, rows = read_png(path)
        if (w, h) != (width, height):
            fail("%s: rasterised to %dx%d, %dx%d wanted" % (path, w, h, width, height))
        rgba = b"".join(bytes(line) for line in rows)
        parts.append("const std::uint8_t kIcon%d[] = {\n%s\n};" % (index, byte_lines(rgba)))
        calls.append("        plat::RegisterIconImage(%d, %d, %d, kIcon%d);" % (number, width, height, index))
    parts += [
        "",
        "struct Registration {",
        "    Registration() {",
    ] + calls + [
        "    }",
        "};",
        "",
        "const Registration registration;",
        "",
        "}  // namespace",
        "",
    ]
    with open(out_path, "w") as f:
        f.write("\n".join(parts))


def main(argv):
    if len(argv) == 6 and argv[1] == "bitmap":
        make_bitmap(argv[2], int(argv[3]), int(argv[4]), argv[5])
        return
    if len(argv) >= 4 and argv[1] == "source":
        out_path, name, rest = argv[2], argv[3], argv[4:]
        bitmaps, icons = [], []
        while rest:
            if len(rest) < 5 or rest[0] not in ("--bitmap", "--icon"):
                fail("bad arguments near " + " ".join(rest[:5]))
            entry = (int(rest[1]), rest[2], int(rest[3]), int(rest[4]))
            (bitmaps if rest[0] == "--bitmap" else icons).append(entry)
            rest = rest[5:]
        make_source(out_path, name, bitmaps, icons)
        return
    fail("usage: bitmap IN.png W H OUT.bmp | source OUT.cpp NAME [--bitmap|--icon ID FILE W H]...")


if __name__ == "__main__":
    main(sys.argv)
