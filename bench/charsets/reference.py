#!/usr/bin/python3
"""Reference timings for bench_charsets, measured with Python's codecs on the
same data in the same run.

    reference.py convert FILE FROM TO     seconds for bytes.decode(FROM).encode(TO)
    reference.py choose FILE              seconds for the charset choice of every
                                          line of FILE (UTF-8), the same round-trip
                                          rule over the same sets (no EUC-TW codec)

Each figure is the best of three runs, as on the C++ side.
"""
import sys
import time

PREFERRED = ["iso-8859-1", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5",
             "iso-8859-6", "iso-8859-7", "iso-8859-8", "iso-8859-9", "iso-8859-10",
             "koi8-r", "koi8-u", "iso2022_jp", "gb2312", "euc_kr"]  # no EUC-TW codec


def choose(sample):
    best, best_len = "iso-8859-1", -1
    for name in PREFERRED:
        there = sample.decode("utf-8", "ignore").encode(name, "ignore")
        back = there.decode(name, "ignore").encode("utf-8")
        if back == sample:
            return name
        if len(back) > best_len:
            best, best_len = name, len(back)
    return best


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    if mode == "convert":
        src, dst = sys.argv[3], sys.argv[4]

        def work():
            assert data.decode(src, "replace").encode(dst, "replace")
    else:
        lines = data.split(b"\n")

        def work():
            for line in lines:
                choose(line[:1024])
    best = None
    for _ in range(3):
        start = time.perf_counter()
        work()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"{best:.6f}")


if __name__ == "__main__":
    main()
