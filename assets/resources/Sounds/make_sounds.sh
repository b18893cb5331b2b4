#!/bin/sh
# The narration and launch sounds of the built-in scenes, made with espeak-ng and sox (scripts/install-deps).
# Run again after changing it, and commit its output.
set -e
cd "$(dirname "$0")"
espeak-ng -v en -s 140 -w narration_en.tmp.wav "Listen to your picture card!"
espeak-ng -v ja -s 140 -w narration_ja.tmp.wav "カードの おとを きいてね！"
for f in narration_en narration_ja; do
    sox "$f.tmp.wav" -r 22050 -c 1 -b 16 "$f.wav"
    rm "$f.tmp.wav"
done
sox -n -r 22050 -c 1 -b 16 launch.wav synth 1.5 brownnoise fade q 0.1 1.5 0.6 vol 0.5
