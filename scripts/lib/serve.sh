# shellcheck shell=bash
# Sourced by the checks of the repositories: serve_folder serves a folder
# over HTTP on the loopback, as a repository's users meet it, and sets
# server (the server's process, for the caller to stop) and port.
serve_folder() {  # folder, a log file
  # The log is made before the server starts: a background job opens its
  # redirections when it runs, which under load is after the loop first
  # reads.
  : >"$2"
  python3 -u -m http.server --bind 127.0.0.1 --directory "$1" 0 >>"$2" 2>&1 &
  server=$!
  port=
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$2")
    [[ -n $port ]] && return 0
    sleep 0.1
  done
  echo "the server did not start: $(cat "$2")" >&2
  return 1
}
