# shellcheck shell=bash disable=SC2034,SC2154 # for the scripts that source it, after work is set
# What the ticker must show against the fake of the exchange's service (tests/data/mis_table.json)
# with the codes 2330, 2317, 2454, 2303 and 0050 and 6488 typed into its query line, and the check
# against a reference window that draws those lines. Sourced after scripts/lib/display.sh.

live_caption="漲:   100.1"

# Types 6488 into the query line of window $1: four digits move the focus to the query button,
# Enter presses it.
query_live_code() {
  xdotool mousemove --window "$1" 60 42 click 1
  xdotool type --delay 50 6488
  xdotool key Return
}

# Starts the reference window program $1 with the lines written out by hand (name of three
# characters at most, two blanks, the price as five bytes show it, two blanks, the change), in the
# order of the window's labels: set.ini's 1 to 4, the query line, set.ini's 5; sets reference_id.
start_live_reference() {
  local codes=(2330 2317 2454 2303 6488 0050)
  local lines=("台積電  1065  △10.00" "鴻海  201.0  ▽4.50 " "聯發科  1285  ▽5.00 "
    "聯電  53.00  0.00   " "環球晶  400.5  △2.50 " "元大台  187.6  △0.30 ")
  local i hex
  mkdir -p "$work/expected"
  for i in "${!codes[@]}"; do
    hex=$(printf '%s' "${lines[$i]}" | iconv -f UTF-8 -t BIG5 | od -An -tx1 | tr -d ' \n')
    printf '{"quote_line_hex": "%s"}\n' "$hex" >"$work/expected/quote_${codes[$i]}.expected.json"
  done
  "$1" "$work/expected" 0 100 "${codes[@]}" --colours >"$work/reference.log" 2>&1 &
  local reference=$!
  pids+=("$reference")
  wait_for "the reference window" main_window "$reference"
  reference_id=$(main_window "$reference")
}

# Whether the six lines of window $1 are the reference window's, pixel for pixel.
live_lines_match() {
  import -window "$1" -crop 442x32+0+0 +repage "$work/labels.png" &&
    import -window "$reference_id" -crop 442x32+0+0 +repage "$work/reference.png" &&
    [[ $(compare -metric AE "$work/labels.png" "$work/reference.png" null: 2>&1) == 0 ]]
}
