# shellcheck shell=bash
# The demo's set.ini, shared by scripts/run and its test: written once, and from then on only its
# Host is pointed at the demo server's new port, and only while it is still the one this script
# wrote. Whatever the settings window (or the user) saved into it stays as it was.
#
#   demo_settings FILE PORT   writes or updates FILE for the demo server on 127.0.0.1:PORT and
#                             prints what it did on one line: "written", "pointed" (only Host
#                             changed) or "kept" (the file is the user's, or its Host is)
#
# The first line of a file this script wrote says so and names the Host it wrote; the file's Host
# follows the demo server for as long as it equals that one. Delete the line, or point Host
# elsewhere, and the file is left alone.

demo_marker_prefix="; scripts/run points Host at the demo quote server while it is the one written here: "
# The line files written by an earlier scripts/run start with: their Host was the script's.
demo_marker_before="; written by scripts/run for the demo quote server; delete this line to keep the file"

# The Host value of section [Server] (names without regard to case, blanks and a CR dropped).
demo_settings_host() {
  awk '
    { sub(/\r$/, "") }
    /^[ \t]*\[/ { s = tolower($0); gsub(/[ \t]/, "", s); server = (s == "[server]"); next }
    server && tolower($0) ~ /^[ \t]*host[ \t]*=/ {
      v = $0; sub(/^[^=]*=[ \t]*/, "", v); sub(/[ \t]*$/, "", v); print v; exit
    }' "$1"
}

# FILE with its first line replaced by LINE and the Host value of [Server] by HOST, every other
# byte (line ends included) as it was; written to a temporary file beside it, then renamed over it.
demo_settings_point() {
  local file=$1 line=$2 host=$3 staged
  staged=$(mktemp "$(dirname "$file")/.set.ini.XXXXXX")
  awk -v line="$line" -v host="$host" '
    { cr = sub(/\r$/, "") ? "\r" : "" }
    NR == 1 { print line cr; next }
    /^[ \t]*\[/ { s = tolower($0); gsub(/[ \t]/, "", s); server = (s == "[server]") }
    server && !done && tolower($0) ~ /^[ \t]*host[ \t]*=/ {
      key = $0; sub(/=.*/, "=", key); print key host cr; done = 1; next
    }
    { print $0 cr }' "$file" >"$staged"
  chmod --reference="$file" "$staged"
  mv -f "$staged" "$file"
}

demo_settings() {
  local file=$1 host=127.0.0.1:$2 first written current
  if [[ ! -e "$file" ]]; then
    demo_settings_write "$file" "$host"
    echo written
    return
  fi
  first=$(head -n 1 "$file" | tr -d '\r')
  current=$(demo_settings_host "$file")
  if [[ "$first" == "$demo_marker_prefix"* ]]; then
    written=${first#"$demo_marker_prefix"}
  elif [[ "$first" == "$demo_marker_before" ]]; then
    written=$current
  else
    echo kept
    return
  fi
  if [[ -z "$current" || "$current" != "$written" ]]; then
    echo kept
    return
  fi
  demo_settings_point "$file" "$demo_marker_prefix$host" "$host"
  echo pointed
}

demo_settings_write() {
  cat >"$1" <<EOF
$demo_marker_prefix$2
[All]
1=2330
2=2317
3=2454
4=2303
5=0050

[Server]
Host=$2

[Display]
Colors=1
; a failed fetch shows on its line and in its tooltip, not in a box
ErrorBoxes=0

[Alerts]
; a desktop notification at or below the first price, at or above the second
2330=1000,1080
2303=51,53.6
; and for any line that moves 2.5 % or more against the previous close
Move=2.5
EOF
}
