"""Reference for the mail component's memory benchmark: Python's email
package composes an HTML message with one attachment read from a file, and
smtplib sends it.

    email_send.py HOST PORT ATTACHMENT

Prints the growth of the process's peak resident memory (bytes) from just
before the message is composed to after it was sent.
"""
import smtplib
import sys
from email.message import EmailMessage


def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
    return 0


def main():
    host, port, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    # Start the peak over from what the interpreter holds now.
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    base = status("VmRSS")
    msg = EmailMessage()
    msg["From"] = "bench@example.test"
    msg["To"] = "bob@example.test"
    msg["Subject"] = "bench"
    msg.set_content("<html><body><p>anexo</p></body></html>", subtype="html")
    with open(path, "rb") as f:
        msg.add_attachment(f.read(), maintype="application", subtype="octet-stream",
                           filename="anexo.bin")
    with smtplib.SMTP(host, port, timeout=120) as s:
        s.send_message(msg)
    print(status("VmHWM") - base)


if __name__ == "__main__":
    main()
