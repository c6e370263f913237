#!/usr/bin/env bash
# Renders every PNG of the skin from its SVG source in skin/art/ (rsvg-convert, package librsvg2-bin).
# The PNGs are committed, so the build never runs this; run it after editing any art source.
# Markup names images by their archive path "skin/<name>.png", so they live in skin/skin/;
# the window icon is also linked as its own resource from skin/icon.png.
#   tools/skin-art/render.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
art=$root/skin/art
out=$root/skin/skin

command -v rsvg-convert >/dev/null || { echo "render.sh: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }

render() { # source.svg target.png
    mkdir -p "$(dirname "$2")"
    rsvg-convert "$1" -o "$2"
}

# Turns the first rotate(0 160 160) of a frame template by the given angle and renders it.
render_frame() { # template.svg angle target.png
    local tmp
    tmp=$(mktemp --suffix=.svg)
    sed "0,/rotate(0 160 160)/s//rotate($2 160 160)/" "$1" >"$tmp"
    render "$tmp" "$3"
    rm -f "$tmp"
}

# Single images: skin/art/<name>.svg -> skin/<name>.png
for source in "$art"/*.svg "$art"/anima/*.svg; do
    relative=${source#"$art"/}
    render "$source" "$out/${relative%.svg}.png"
done

# The window icon.
rm -f "$out/icon.png"
rsvg-convert -w 128 -h 128 "$art/icon.svg" -o "$root/skin/icon.png"

# Splash animation frames.
for k in $(seq 1 9); do
    render_frame "$art/gif/frame.svg" $((40 * (k - 1))) "$out/gif/$k.png"
done
for k in $(seq 1 12); do
    render_frame "$art/light_gif/frame.svg" $((30 * (k - 1))) "$out/light_gif/$k.png"
done
echo "render.sh: skin images written to $out"
