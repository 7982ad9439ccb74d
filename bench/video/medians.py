#!/usr/bin/env python3
"""Medians of a video_bench JSON report side by side, with ratios.

    video_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
        --benchmark_enable_random_interleaving=true --benchmark_format=json > out.json
    python3 bench/video/medians.py out.json
"""
import json
import sys

SIZES = ["352/288", "704/576", "1280/720", "1920/1080"]


def main(path):
    with open(path) as f:
        report = json.load(f)
    med = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") == "median":
            med[b["run_name"]] = b

    def t(name):
        b = med.get(name)
        return b["real_time"] if b else float("nan")

    def counter(name, key):
        return med.get(name, {}).get(key, float("nan"))

    def pixels(s):
        w, h = s.split("/")
        return int(w) * int(h)

    if any(k.startswith("BM_I420ToBGR24") for k in med):
        for conv in ["I420ToBGR24", "BGR24ToRGB565"]:
            print(f"{conv} (median us; ratio = other / fast)")
            print(f"{'size':>10} {'reference':>10} {'fast':>8} {'libyuv':>8} {'swscale':>8}"
                  f" {'ref/fast':>9} {'yuv/fast':>9} {'sws/fast':>9}")
            for s in SIZES:
                r, fa, y, w = (t(f"BM_{conv}_{k}/{s}") for k in
                               ["Reference", "Fast", "Libyuv", "Swscale"])
                print(f"{s:>10} {r:10.1f} {fa:8.1f} {y:8.1f} {w:8.1f} {r/fa:9.2f} {y/fa:9.2f}"
                      f" {w/fa:9.2f}")
            print()

    print("Both conversions alone (median us, ns per pixel): two calls, one pass,"
          " one pass 5-6-5 only")
    print(f"{'size':>10} {'two':>7} {'one':>7} {'565':>7} {'two ns':>7} {'one ns':>7}"
          f" {'565 ns':>7}")
    for s in SIZES:
        v = [t(f"BM_BothConversions/{s}/{k}") for k in range(3)]
        n = [x * 1000 / pixels(s) for x in v]
        print(f"{s:>10} {v[0]:7.0f} {v[1]:7.0f} {v[2]:7.0f} {n[0]:7.3f} {n[1]:7.3f} {n[2]:7.3f}")
    print()

    print("Decode thread's turn per frame, camera-like streams (median us; ratio to libavcodec"
          " alone; conversions' ns per pixel timed inside the turn)")
    print(f"{'size':>10} {'library':>8} {'copy':>7} {'today':>7} {'now':>7} {'now565':>7}"
          f" {'copy/l':>7} {'today/l':>8} {'now/l':>7} {'565/l':>7}"
          f" {'today ns':>9} {'now ns':>7} {'565 ns':>7}")
    for s in SIZES:
        lib = t(f"BM_Decode_Libavcodec/{s}")
        ways = [t(f"BM_DecodeTurn/{s}/{k}") for k in range(4)]
        ns = [counter(f"BM_DecodeTurn/{s}/{k}", "convert_ns_px") for k in (1, 2, 3)]
        print(f"{s:>10} {lib:8.0f} {ways[0]:7.0f} {ways[1]:7.0f} {ways[2]:7.0f} {ways[3]:7.0f}"
              f" {ways[0]/lib:7.3f} {ways[1]/lib:8.3f} {ways[2]/lib:7.3f} {ways[3]/lib:7.3f}"
              f" {ns[0]:9.3f} {ns[1]:7.3f} {ns[2]:7.3f}")


    print()
    print("The same, paired: each iteration decodes the whole stream with libavcodec alone and"
          " with the turn,")
    print("in alternating order; medians over the iterations and then over the repetitions")
    print("(today: the packed copy and the two calls; now: one pass, both pictures; 565: the"
          " window's turn without a snapshot, the 5-6-5 picture alone)")
    print(f"{'size':>10} {'library':>8} {'copy/l':>7} {'today/l':>8} {'now/l':>7} {'565/l':>7}"
          f" {'today ns':>9} {'now ns':>7} {'565 ns':>7}")
    for s in SIZES:
        name = f"BM_TurnAgainstDecode/{s}/" + "{}/iterations:9/manual_time"
        lib = counter(name.format(1), "library_us")
        r = [counter(name.format(k), "ratio") for k in range(4)]
        ns = [counter(name.format(k), "convert_ns_px") for k in (1, 2, 3)]
        print(f"{s:>10} {lib:8.0f} {r[0]:7.3f} {r[1]:8.3f} {r[2]:7.3f} {r[3]:7.3f}"
              f" {ns[0]:9.3f} {ns[1]:7.3f} {ns[2]:7.3f}")


if __name__ == "__main__":
    main(sys.argv[1])
