#!/bin/sh
# The fake token endpoint for the Windows tests, which run under wine and
# cannot start a Linux program themselves: CTest starts it before them and
# stops it after them (a fixture), on the Linux side.
#
#   endpoint_fixture.sh start DIR   # a test CA, a second CA, the endpoint's
#                                   # certificate; the endpoint on a loopback
#                                   # port written to DIR/port
#   endpoint_fixture.sh stop DIR    # the endpoint stopped by its process id
set -eu
cmd=$1
dir=$2
here=$(cd "$(dirname "$0")" && pwd)

stop() {
  if [ -f "$dir/pid" ]; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid"
  fi
}

case $cmd in
start)
  stop
  rm -rf "$dir"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  cd "$dir"
  for ca in ca other-ca; do
    openssl req -x509 -newkey rsa:2048 -nodes -keyout $ca.key -out $ca.pem -days 2 \
      -subj "/CN=Kurno $ca for tests" \
      -addext basicConstraints=critical,CA:TRUE \
      -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
  done
  printf '%s\n' "subjectAltName=DNS:localhost,IP:127.0.0.1" "extendedKeyUsage=serverAuth" \
    "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" > ext.cnf
  openssl req -newkey rsa:2048 -nodes -keyout endpoint.key -out endpoint.csr \
    -subj /CN=localhost 2>/dev/null
  openssl x509 -req -in endpoint.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
    -out endpoint.pem -days 2 -extfile ext.cnf 2>/dev/null
  : > requests.log
  # Its output goes to files, never to CTest's pipe, which would wait for it.
  /usr/bin/python3 "$here/token_endpoint.py" endpoint.pem endpoint.key "$dir/requests.log" \
    > announce 2> errors < /dev/null &
  echo $! > pid
  i=0
  while ! grep -q '^PORT ' announce; do
    i=$((i + 1))
    if [ $i -gt 300 ] || ! kill -0 "$(cat pid)" 2>/dev/null; then
      echo "the token endpoint did not start:" >&2
      cat errors >&2
      stop
      exit 1
    fi
    sleep 0.1
  done
  sed -n 's/^PORT //p' announce > port
  ;;
stop)
  stop
  ;;
*)
  echo "endpoint_fixture.sh start|stop DIR" >&2
  exit 2
  ;;
esac
