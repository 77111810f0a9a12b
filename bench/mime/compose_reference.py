"""Reference for the compose benchmark: Python's email package (policy
default) composing the same message (HTML body, one attachment) and writing
it out. Prints the seconds from reading the attachment to the written
message."""
import sys
import time
from email import policy
from email.generator import BytesGenerator
from email.message import EmailMessage

attachment, html_path, out_path = sys.argv[1:4]
with open(html_path, encoding="utf-8") as f:
    html = f.read()
start = time.perf_counter()
with open(attachment, "rb") as f:
    data = f.read()
msg = EmailMessage(policy=policy.default)
msg["From"] = "Loja S\u00e3o Jo\u00e3o <loja@exemplo.com.br>"
msg["To"] = "Cliente <cliente@exemplo.com.br>"
msg["Subject"] = "Cobran\u00e7a da nota fiscal"
msg.set_content(html, subtype="html", charset="utf-8", cte="quoted-printable")
msg.add_attachment(data, maintype="application", subtype="pdf", filename="relatorio.pdf")
with open(out_path, "wb") as out:
    BytesGenerator(out, policy=policy.SMTP).flatten(msg)
print("%.6f" % (time.perf_counter() - start))
