# Sourced by scripts/demo. KurnoMail sends a batch unattended (--send: no
# window, the log on standard output) to a loopback SMTP server on this
# machine: three lines of a batch list, the middle one without an address,
# each message an HTML body with the sample invoice attached.
km=$work/kurnomail
mkdir -p "$km/out" "$km/X/Sistemas/Cadastro"
cat >"$km/config.json" <<JSON
{"outDir": "$km/out", "listeners": [{"name": "plain"}]}
JSON
node tests/net/server/server.js "$km/config.json" >"$km/server.out" 2>"$km/server.err" &
kmserver=$!
trap 'kill "$kmserver" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q READY "$km/server.out" && break
  sleep 0.1
done
kmport=$(awk '$1 == "PORT" && $2 == "plain" { print $3 }' "$km/server.out")

# Drive X: of the host stands for this folder.
export KURNO_DRIVE_X=$km/X
printf '[Email]\r\nFrom=loja@example.com\r\nHost=127.0.0.1\r\nPort=%s\r\nUser=\r\nSubject=Boleto - 0\r\nBodyFile=X:\\corpo.txt\r\n' \
  "$kmport" >"$km/X/Sistemas/Cadastro/MAILCOB.ini"
printf 'Prezado cliente,\r\nsegue o boleto do mês em anexo.\r\nObrigado pela preferência!\r\n' |
  iconv -f UTF-8 -t CP1252 >"$km/X/corpo.txt"
cp samples/mail/nota-1234.pdf "$km/X/boleto.pdf"
printf '001 Ana Souza|ana@example.com|X:\\boleto.pdf\r\n002 Sem endereço|***Indefinido***|X:\\boleto.pdf\r\n003 Bruno Lima|bruno@example.com|X:\\boleto.pdf\r\n' |
  iconv -f UTF-8 -t CP1252 >"$km/X/lote.txt"

echo "== KurnoMail: a batch of three, sent unattended"
echo "   kurnomail --send X 'X:\\Sistemas\\Cadastro\\MAILCOB' '' 'X:\\lote.txt'"
set +e
build/release/bin/kurnomail --send X 'X:\Sistemas\Cadastro\MAILCOB' '' 'X:\lote.txt' | sed 's/^/      | /'
echo "   exit code: ${PIPESTATUS[0]} (1: one line of the list had no address)"
set -e
kill "$kmserver"
wait "$kmserver" 2>/dev/null || true
trap - EXIT

echo "== KurnoMail: where each message landed"
/usr/bin/python3 - "$km/out" <<'PY'
import json, os, sys
out = sys.argv[1]
for name in sorted((n for n in os.listdir(out) if n.endswith('.json')), key=lambda n: int(n[:-5])):
    r = json.load(open(os.path.join(out, name)))
    p = r.get('parsed', {})
    to = ', '.join(t['address'] for t in r['envelope']['rcptTo'])
    parts = ', '.join(f"{a['filename']} ({a['size']} bytes)" for a in p.get('attachments', []))
    print(f"   {os.path.join(out, name[:-5] + '.eml')}: to {to}, subject {p.get('subject')!r}, {parts}")
PY
