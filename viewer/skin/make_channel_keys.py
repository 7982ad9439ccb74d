#!/usr/bin/env python3
"""Writes the 32 channel keys, channel_01.svg to channel_32.svg, beside itself.

Each key is the light grey key of the PTZ pictures with the channel number in
dark blue. The digits are written as outlines taken from Liberation Sans Bold,
so that the pictures look the same whatever fonts the building machine has;
only this script needs the font (fonts-liberation), and only when the keys are
made anew:

    python3 viewer/skin/make_channel_keys.py [FONT.ttf]

Only the Python standard library is used.
"""
import os
import struct
import subprocess
import sys

SIZE = 54
INK = "#17427c"
DIGIT_HEIGHT = 23.0  # pixels from the baseline to the top of a flat digit
TRACKING = -0.8  # pixels between two digits, beyond the font's own spacing

KEY = """<svg xmlns="http://www.w3.org/2000/svg" width="54" height="54" viewBox="0 0 54 54">
  <defs>
    <linearGradient id="face" gradientUnits="userSpaceOnUse" x1="0" y1="2" x2="0" y2="52">
      <stop offset="0" stop-color="#fcfdfe"/>
      <stop offset="1" stop-color="#cfd7e2"/>
    </linearGradient>
  </defs>
  <rect width="54" height="54" fill="#ffffff"/>
  <rect x="1.5" y="1.5" width="51" height="51" rx="9" fill="url(#face)" stroke="#8595ab"
        stroke-width="2"/>
  <path fill="{ink}" d="{d}"/>
</svg>
"""


def fail(message):
    sys.stderr.write("make_channel_keys: " + message + "\n")
    sys.exit(1)


class Font:
    """The few tables of a TrueType file that simple glyph outlines need."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        count = struct.unpack_from(">H", self.data, 4)[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", self.data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)
        for tag in ("head", "maxp", "loca", "glyf", "cmap", "hhea", "hmtx"):
            if tag not in self.tables:
                fail(path + ": no '" + tag + "' table (not a TrueType font?)")
        head = self.tables["head"][0]
        self.units_per_em = struct.unpack_from(">H", self.data, head + 18)[0]
        self.long_loca = struct.unpack_from(">h", self.data, head + 50)[0] == 1
        self.num_glyphs = struct.unpack_from(">H", self.data, self.tables["maxp"][0] + 4)[0]
        self.num_metrics = struct.unpack_from(">H", self.data, self.tables["hhea"][0] + 34)[0]
        self.cmap = self._read_cmap()

    def _read_cmap(self):
        """Character to glyph of the Unicode BMP subtable (format 4)."""
        base = self.tables["cmap"][0]
        count = struct.unpack_from(">H", self.data, base + 2)[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", self.data, base + 4 + 8 * i)
            sub = base + offset
            if (platform, encoding) in ((3, 1), (0, 3)) and struct.unpack_from(
                    ">H", self.data, sub)[0] == 4:
                return self._read_format4(sub)
        fail("the font has no Unicode character map")

    def _read_format4(self, sub):
        segs = struct.unpack_from(">H", self.data, sub + 6)[0] // 2
        ends = struct.unpack_from(">%dH" % segs, self.data, sub + 14)
        starts = struct.unpack_from(">%dH" % segs, self.data, sub + 16 + 2 * segs)
        deltas = struct.unpack_from(">%dh" % segs, self.data, sub + 16 + 4 * segs)
        range_pos = sub + 16 + 6 * segs
        ranges = struct.unpack_from(">%dH" % segs, self.data, range_pos)
        mapping = {}
        for i in range(segs):
            for c in range(starts[i], ends[i] + 1):
                if c == 0xFFFF:
                    continue
                if ranges[i] == 0:
                    g = (c + deltas[i]) & 0xFFFF
                else:
                    at = range_pos + 2 * i + ranges[i] + 2 * (c - starts[i])
                    g = struct.unpack_from(">H", self.data, at)[0]
                    if g:
                        g = (g + deltas[i]) & 0xFFFF
                mapping[c] = g
        return mapping

    def glyph(self, char):
        return self.cmap.get(ord(char), 0)

    def advance(self, glyph):
        hmtx = self.tables["hmtx"][0]
        return struct.unpack_from(">H", self.data, hmtx + 4 * min(glyph, self.num_metrics - 1))[0]

    def _glyph_range(self, glyph):
        loca = self.tables["loca"][0]
        if self.long_loca:
            start, end = struct.unpack_from(">II", self.data, loca + 4 * glyph)
        else:
            start, end = (2 * v for v in struct.unpack_from(">HH", self.data, loca + 2 * glyph))
        return self.tables["glyf"][0] + start, end - start

    def contours(self, glyph):
        """The glyph's contours, each a list of (x, y, on_curve) in font units."""
        pos, length = self._glyph_range(glyph)
        if length == 0:
            return []
        n = struct.unpack_from(">h", self.data, pos)[0]
        if n < 0:
            fail("glyph %d is a composite glyph, which this script does not read" % glyph)
        ends = struct.unpack_from(">%dH" % n, self.data, pos + 10)
        points = ends[-1] + 1 if n else 0
        at = pos + 10 + 2 * n
        at += 2 + struct.unpack_from(">H", self.data, at)[0]  # skip the instructions
        flags = []
        while len(flags) < points:
            flag = self.data[at]
            at += 1
            repeat = 0
            if flag & 8:
                repeat = self.data[at]
                at += 1
            flags.extend([flag] * (repeat + 1))

        def coordinates(short_bit, same_bit):
            nonlocal at
            values, value = [], 0
            for flag in flags:
                if flag & short_bit:
                    delta = self.data[at]
                    at += 1
                    value += delta if flag & same_bit else -delta
                elif not flag & same_bit:
                    value += struct.unpack_from(">h", self.data, at)[0]
                    at += 2
                values.append(value)
            return values

        xs = coordinates(2, 16)
        ys = coordinates(4, 32)
        result, first = [], 0
        for end in ends:
            result.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(first, end + 1)])
            first = end + 1
        return result


def fmt(v):
    text = "%.2f" % v
    return text.rstrip("0").rstrip(".") if "." in text else text


def contour_path(points, place):
    """SVG path of one quadratic contour; place maps font units to pixels."""
    n = len(points)
    start = next((i for i in range(n) if points[i][2]), None)
    if start is None:  # all off-curve: begin between the first two
        a, b = points[0], points[1]
        first = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        ring = points[1:] + points[:1]
    else:
        first = points[start][:2]
        ring = points[start + 1:] + points[:start + 1]
    out = ["M%s,%s" % tuple(fmt(v) for v in place(*first))]
    control = None
    for x, y, on in ring:
        if on:
            if control is None:
                out.append("L%s,%s" % tuple(fmt(v) for v in place(x, y)))
            else:
                out.append("Q%s,%s %s,%s" % tuple(fmt(v) for v in place(*control) + place(x, y)))
                control = None
        else:
            if control is not None:
                mid = ((control[0] + x) / 2, (control[1] + y) / 2)
                out.append("Q%s,%s %s,%s" % tuple(fmt(v) for v in place(*control) + place(*mid)))
            control = (x, y)
    if control is not None:
        out.append("Q%s,%s %s,%s" % tuple(fmt(v) for v in place(*control) + place(*first)))
    out.append("Z")
    return "".join(out)


def number_path(font, text):
    """The number's outlines, centred on the key by their ink."""
    glyphs = [font.glyph(c) for c in text]
    if 0 in glyphs:
        fail("the font has no digit for '%s'" % text)
    flat = font.contours(font.glyph("1"))
    digit_top = max(y for contour in flat for _, y, _ in contour)
    scale = DIGIT_HEIGHT / digit_top
    placed, pen = [], 0.0
    for g in glyphs:
        placed.append((pen, font.contours(g)))
        pen += font.advance(g) * scale + TRACKING
    xs = [ox + x * scale for ox, contours in placed for c in contours for x, _, _ in c]
    left = (SIZE - (max(xs) - min(xs))) / 2 - min(xs)
    baseline = (SIZE + DIGIT_HEIGHT) / 2
    parts = []
    for ox, contours in placed:
        def place(x, y, ox=ox):
            return (left + ox + x * scale, baseline - y * scale)
        parts.extend(contour_path(c, place) for c in contours)
    return " ".join(parts)


def find_font():
    try:
        path = subprocess.run(["fc-match", "-f", "%{file}", "Liberation Sans:bold"],
                              capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        path = ""
    if os.path.basename(path) != "LiberationSans-Bold.ttf":
        path = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
    if not os.path.exists(path):
        fail("Liberation Sans Bold not found (install fonts-liberation or name the file)")
    return path


def main():
    font = Font(sys.argv[1] if len(sys.argv) > 1 else find_font())
    here = os.path.dirname(os.path.abspath(__file__))
    for channel in range(1, 33):
        svg = KEY.format(ink=INK, d=number_path(font, str(channel)))
        with open(os.path.join(here, "channel_%02d.svg" % channel), "w") as f:
            f.write(svg)


if __name__ == "__main__":
    main()
