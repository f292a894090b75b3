name=$(cat "$1")
"$2" -S -I "missing/$name" -O out.txt
"$2" -S -I existing -O "missing/$name"
cp "kept/$name" kept.copy
"$2" -K -I "kept/$name" -O out.txt
