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
    print("Decoding per frame (median us)")
    print(f"{'size':>10} {'library':>9} {'wrapper':>9} {'+convert':>9} {'convert':>8}"
          f" {'total/lib':>10} {'conv/lib':>9}")
    for s in sizes:
        lib = t(f"BM_Decode_Libavcodec/{s}/0")
        wrap = t(f"BM_Decode_Wrapper/{s}/0")
        full = t(f"BM_Decode_Wrapper/{s}/1")
        b = med.get(f"BM_Decode_Wrapper/{s}/1", {})
        conv = b.get("convert_us", float("nan"))
        print(f"{s:>10} {lib:9.0f} {wrap:9.0f} {full:9.0f} {conv:8.0f} {full/lib:10.3f}"
              f" {conv/lib:9.3f}")


if __name__ == "__main__":
    main(sys.argv[1])
