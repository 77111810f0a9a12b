"""Reference for the quoted-printable benchmark: Python's quopri encoding the
same file, timed inside the interpreter (best of three)."""
import quopri
import sys
import time

with open(sys.argv[1], "rb") as f:
    data = f.read()
best = None
for _ in range(3):
    start = time.perf_counter()
    out = quopri.encodestring(data)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print("%.6f %d" % (best, len(out)))
