#!/usr/bin/python3
"""Parses a composed mail message with Python's email package (policy
default) and prints what it found, one "key=value" line each, values that
may hold any character as hexadecimal UTF-8 or raw bytes:

  header <name>=<hex of the decoded value>
  header <name>.names=<hex>, <name>.addresses=<hex>  (From, To, CC: "|"-joined)
  part <path>            starts a part (root "0", children "0.1", "0.2" ...)
  content_type=...       lower case, as email reports it
  charset=...            content charset parameter, lower case ("" if none)
  cte=...                Content-Transfer-Encoding, lower case
  content_id=...         as written ("" if none)
  disposition=...        "inline", "attachment" or ""
  filename=<hex>         decoded file name (UTF-8), "" if none
  payload=<md5 hex>      MD5 of the decoded payload bytes (leaves only)
  size=<n>               number of decoded payload bytes (leaves only)
  text=<hex>             decoded text content as UTF-8 (text parts only)
  defects=<list>         defect class names of the part and its headers
"""
import email
import hashlib
import sys
from email import policy

# File names and display names are written as encoded words inside double
# quotes. email reads them as most mail programs do, and notes the word
# inside the quotes and the quote right after the word as defects.
TOLERATED = {
    "InvalidHeaderDefect:encoded word inside quoted string",
    "InvalidHeaderDefect:missing trailing whitespace after encoded-word",
}


def hexu(s):
    return s.encode("utf-8", "surrogateescape").hex()


def defects_of(part):
    found = ["%s:%s" % (type(d).__name__, d) for d in part.defects]
    for name, value in part.items():
        for d in getattr(value, "defects", []):
            found.append("%s:%s" % (type(d).__name__, d))
    return [d for d in found if d not in TOLERATED]


def walk(part, path, out):
    out.append("part " + path)
    out.append("content_type=" + part.get_content_type())
    out.append("charset=" + (part.get_content_charset() or ""))
    out.append("cte=" + str(part.get("Content-Transfer-Encoding", "")).lower())
    out.append("content_id=" + str(part.get("Content-ID", "")))
    out.append("disposition=" + (part.get_content_disposition() or ""))
    out.append("filename=" + hexu(part.get_filename() or ""))
    out.append("defects=" + ";".join(defects_of(part)))
    if part.is_multipart():
        for i, sub in enumerate(part.iter_parts(), 1):
            walk(sub, "%s.%d" % (path, i), out)
        return
    payload = part.get_payload(decode=True) or b""
    out.append("payload=" + hashlib.md5(payload).hexdigest())
    out.append("size=%d" % len(payload))
    if part.get_content_maintype() == "text":
        out.append("text=" + hexu(part.get_content()))


def main():
    with open(sys.argv[1], "rb") as f:
        msg = email.message_from_binary_file(f, policy=policy.default)
    out = []
    for name in ("From", "To", "CC", "Subject", "Date", "Organization", "Reply-To",
                 "Message-ID", "MIME-Version", "X-mailer"):
        if name in msg:
            out.append("header %s=%s" % (name.lower(), hexu(str(msg[name]))))
    # Address headers also by their parts: display names and addresses, each
    # list joined by "|".
    for name in ("From", "To", "CC"):
        if name in msg:
            addresses = msg[name].addresses
            out.append("header %s.names=%s" % (name.lower(),
                                                hexu("|".join(a.display_name for a in addresses))))
            out.append("header %s.addresses=%s" % (name.lower(),
                                                    hexu("|".join(a.addr_spec for a in addresses))))
    walk(msg, "0", out)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
