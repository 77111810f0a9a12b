# Sourced by scripts/demo. The mail side on this machine: a loopback SMTP
# server (the tests' npm server) with STARTTLS, implicit TLS and AUTH, and
# one HTML message with an inline picture and a PDF, composed by the MIME
# composer and sent by the SMTP client with the server's certificate checked.
mail=$work/mail
mkdir -p "$mail/out"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
  -subj /CN=localhost -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$mail/key.pem" -out "$mail/cert.pem" 2>/dev/null
cert="{\"key\": \"$mail/key.pem\", \"cert\": \"$mail/cert.pem\"}"
cat >"$mail/config.json" <<JSON
{"outDir": "$mail/out", "users": {"loja": "segredo"},
 "listeners": [
  {"name": "starttls", "starttls": true, "authMethods": ["CRAM-MD5", "LOGIN", "PLAIN"],
   "authOptional": false, "size": 10485760, "cert": $cert},
  {"name": "tls", "secure": true, "authMethods": ["LOGIN", "PLAIN"], "authOptional": false,
   "cert": $cert}]}
JSON
node tests/net/server/server.js "$mail/config.json" >"$mail/server.out" 2>"$mail/server.err" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q READY "$mail/server.out" && break
  sleep 0.1
done
port() { awk -v n="$1" '$1 == "PORT" && $2 == n { print $3 }' "$mail/server.out"; }
send() {  # send <label> <port> <mode> <password> <ca file>
  echo "== mail: $1"
  set +e
  # The password goes through the environment, never the command line.
  KURNO_SMTP_PASSWORD="$4" build/release/bin/kurno_maildemo localhost "$2" "$3" loja "$5" \
    loja@example.com cliente@example.com samples/mail/logo.png samples/mail/nota-1234.pdf
  echo "   exit code: $?"
  set -e
}
send "STARTTLS (port $(port starttls)), certificate checked, AUTH" "$(port starttls)" starttls segredo "$mail/cert.pem"
send "implicit TLS (port $(port tls))" "$(port tls)" tls segredo "$mail/cert.pem"
send "a wrong password" "$(port starttls)" starttls errada "$mail/cert.pem"
send "a server whose certificate nobody vouches for" "$(port tls)" tls segredo ""
kill "$server"
wait "$server" 2>/dev/null || true
trap - EXIT

echo "== mail: what the server received"
/usr/bin/python3 - "$mail/out" <<'PY'
import json, os, sys
out = sys.argv[1]
for name in sorted((n for n in os.listdir(out) if n.endswith('.json')), key=lambda n: int(n[:-5])):
    r = json.load(open(os.path.join(out, name)))
    p = r.get('parsed', {})
    print(f"   message {name[:-5]}: via {r['listener']}, TLS {r['secure']}, user {r['user']}, "
          f"{r['size']} bytes")
    print(f"      from {r['envelope']['mailFrom']['address']} to "
          f"{', '.join(t['address'] for t in r['envelope']['rcptTo'])}")
    print(f"      subject: {p.get('subject')}")
    for a in p.get('attachments', []):
        print(f"      part: {a['filename']} {a['contentType']} {a['size']} bytes")
PY
first=$(ls "$mail/out"/*.eml 2>/dev/null | sort -V | head -1)
if [[ -n "$first" ]]; then
  echo "   the first message's header and part lines:"
  # Header fields and their folded continuation lines, nothing of the bodies.
  sed -e 's/\r$//' "$first" |
    awk '/^(From|To|Subject|Date|MIME-Version|X-mailer|Content-[A-Za-z-]+):/ { h = 1; print; next }
         h && /^[ \t]/ { print; next } { h = 0 }' | sed 's/^/      | /'
fi
