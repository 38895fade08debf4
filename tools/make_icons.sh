#!/bin/sh
# Renders the program's icon sizes from icons/quillory.svg (needs ImageMagick).
set -e
cd "$(dirname "$0")/../icons"
for size in 32 128 256; do
  convert -background none -density 300 quillory.svg -resize ${size}x${size} PNG32:${size}x${size}.png
done
mv 256x256.png icon.png
# The panel's brand mark: 110 x 110 WebP with transparency (needs cwebp).
convert -background none -density 300 quillory.svg -resize 110x110 PNG32:/tmp/quillory-mark.png
cwebp -quiet -lossless /tmp/quillory-mark.png -o ../dist/mark.webp
rm /tmp/quillory-mark.png
