#!/usr/bin/env bash
# Draws the PNG sizes of the application icon from twticker.svg (ImageMagick).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64; do
  convert -background none -density 300 twticker.svg -resize "${size}x${size}" \
    "PNG32:twticker-${size}.png"
done
