#!/usr/bin/env bash
# Makes the example project's media (examples/media/), small on purpose: a still picture,
# a layered Photoshop file, a styled HTML text, a table file, a short sound and a short
# movie. Needs ImageMagick (convert), sox and ffmpeg; the results are committed, so run it
# only to change them.
set -euo pipefail
media="$(cd "$(dirname "$0")" && pwd)/media"
mkdir -p "$media"
cd "$media"

# A 120 by 90 picture: four coloured quarters and a white disc across them.
convert -size 60x45 xc:'#1f77b4' xc:'#ff7f0e' +append \( -size 60x45 xc:'#2ca02c' xc:'#d62728' +append \) -append \
    -fill white -draw 'circle 60,45 60,20' -strip -depth 8 -define png:exclude-chunks=date,time PNG24:still.png

# A 160 by 100 Photoshop file of two layers: a yellow ground with a blue bar
# over it, run-length packed (the first image is the merged picture Photoshop files carry).
convert -size 160x100 xc:'#f2d024' -fill '#2050c8' -draw 'rectangle 20,35 139,64' merged.png
convert merged.png \( -size 160x100 xc:'#f2d024' \) \( -size 160x100 xc:none -fill '#2050c8' -draw 'rectangle 20,35 139,64' \) \
    -depth 8 -type TrueColorAlpha -compress RLE layers.psd
rm -f merged.png

# Styled text as HTML.
cat > text.html <<'HTML'
<html><body><p><b>Ostrel</b> shows <i>styled</i> text from an HTML file, laid out in its box.</p></body></html>
HTML

# A typed table: the byte-order mark, a type row, a name row and three rows of data.
printf '\xef\xbb\xbfSTRING\tINTEGER\nFruit\tCount\nApples\t12\nPears\t7\nPlums\t30\n' > table.txt

# Half a second of a 440 Hz tone, 8-bit mono at 11025 Hz, fading out.
sox -n -r 11025 -c 1 -b 8 tone.wav synth 0.5 sine 440 fade 0 0.5 0.05 vol 0.5

# Three seconds of a 128 by 96 test picture (H.264) with a 660 Hz tone (AAC), in a
# QuickTime movie file.
ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=size=128x96:rate=25:duration=3 \
    -f lavfi -i sine=frequency=660:sample_rate=22050:duration=3 \
    -c:v libx264 -preset veryslow -crf 30 -pix_fmt yuv420p -c:a aac -b:a 24k -ac 1 \
    -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact movie.mov
