#!/usr/bin/env python3
"""Medians of a video_bench JSON report side by side, with ratios.

    video_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
        --benchmark_enable_random_interleaving=true --benchmark_format=json > out.json
    python3 bench/video/medians.py out.json
"""
import json
import sys


def main(path):
    with open(path) as f:
        report = json.load(f)
    med = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        med[name] = b

    def t(name):
        b = med.get(name)
        return b["real_time"] if b else float("nan")

    sizes = ["352/288", "704/576", "1280/720", "1920/1080"]
    for conv in ["I420ToBGR24", "BGR24ToRGB565"]:
        print(f"{conv} (median us; ratio = other / fast)")
        print(f"{'size':>10} {'reference':>10} {'fast':>8} {'libyuv':>8} {'swscale':>8}"
              f" {'ref/fast':>9} {'yuv/fast':>9} {'sws/fast':>9}")
        for s in sizes:
            r, fa, y, w = (t(f"BM_{conv}_{k}/{s}") for k in
                           ["Reference", "Fast", "Libyuv", "Swscale"])
            print(f"{s:>10} {r:10.1f} {fa:8.1f} {y:8.1f} {w:8.1f} {r/fa:9.2f} {y/fa:9.2f}"
                  f" {w/fa:9.2f}")
        print()
    print("Decoding per frame (median us; convert = both conversions timed inside the run)")
    print(f"{'stream':>16} {'library':>9} {'wrapper':>9} {'+convert':>9} {'convert':>8}"
          f" {'bgr24':>7} {'rgb565':>7} {'total/lib':>10} {'conv/lib':>9}")
    streams = [(s, 0, "test picture") for s in sizes] + [("1280/720", 1, "camera-like")]
    for s, k, label in streams:
        lib = t(f"BM_Decode_Libavcodec/{s}/{k}")
        wrap = t(f"BM_Decode_Wrapper/{s}/0/{k}")
        full = t(f"BM_Decode_Wrapper/{s}/1/{k}")
        b = med.get(f"BM_Decode_Wrapper/{s}/1/{k}", {})
        conv, bgr, rgb = (b.get(c, float("nan")) for c in ["convert_us", "bgr24_us", "rgb565_us"])
        print(f"{s + ' ' + label[:6]:>16} {lib:9.0f} {wrap:9.0f} {full:9.0f} {conv:8.0f}"
              f" {bgr:7.0f} {rgb:7.0f} {full/lib:10.3f} {conv/lib:9.3f}")
    print()
    print("Plain copies of the conversions' bytes in their place (median us)")
    print(f"{'stream':>16} {'copies':>8} {'bgr24':>7} {'rgb565':>7} {'copies/lib':>11}")
    for k, label in [(0, "test picture"), (1, "camera-like")]:
        lib = t(f"BM_Decode_Libavcodec/1280/720/{k}")
        b = med.get(f"BM_Decode_Wrapper/1280/720/2/{k}", {})
        conv, bgr, rgb = (b.get(c, float("nan")) for c in ["convert_us", "bgr24_us", "rgb565_us"])
        print(f"{'1280/720 ' + label[:6]:>16} {conv:8.0f} {bgr:7.0f} {rgb:7.0f} {conv/lib:11.3f}")

if __name__ == "__main__":
    main(sys.argv[1])
