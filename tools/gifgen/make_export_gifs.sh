#!/bin/sh
# Draws the export progress window's two animations with ffmpeg and writes
# them to resources/images: "export_progressing.gif" (a dot circling, for
# the loop) and "export_finish.gif" (a disc growing, played once).
set -eu
out=$(cd "$(dirname "$0")/../../resources/images" && pwd)
dot='lt(hypot(X-20-12*cos(2*PI*T/1.2),Y-20-12*sin(2*PI*T/1.2)),5)'
ffmpeg -v error -y -f lavfi -i "color=c=black:s=40x40:d=1.2:r=10,format=rgb24,geq=r='if($dot,0,46)':g='if($dot,255,46)':b='if($dot,180,46)'" \
  -vf "split[a][b];[a]palettegen=max_colors=16[p];[b][p]paletteuse" -loop 0 "$out/export_progressing.gif"
disc='lt(hypot(X-20,Y-20),min(16,2+16*T/0.6))'
ffmpeg -v error -y -f lavfi -i "color=c=black:s=40x40:d=0.8:r=10,format=rgb24,geq=r='if($disc,0,46)':g='if($disc,255,46)':b='if($disc,180,46)'" \
  -vf "split[a][b];[a]palettegen=max_colors=16[p];[b][p]paletteuse" -loop -1 "$out/export_finish.gif"
