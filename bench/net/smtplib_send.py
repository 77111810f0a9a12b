"""Reference sender for the SMTP benchmark: Python's smtplib delivering the
same prebuilt message COUNT times, one connection per message.

    smtplib_send.py HOST PORT COUNT MESSAGE_FILE

Prints the seconds the deliveries took (the interpreter's start excluded).
"""
import smtplib
import sys
import time


def main():
    host, port, count, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    with open(path, "rb") as f:
        data = f.read()
    start = time.perf_counter()
    for _ in range(count):
        s = smtplib.SMTP(host, port, timeout=30)
        s.sendmail("bench@example.test", ["bob@example.test"], data)
        s.quit()
    print(f"{time.perf_counter() - start:.6f}")


if __name__ == "__main__":
    main()
