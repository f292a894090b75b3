# The executable refuses to run when its own bytes have changed.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
printf 'abc' > in.txt

cp "$TARNOVAL" sealed
./sealed -S -I in.txt -O out.txt > sealed.out 2>&1
expect_eq "sealed copy runs" 0 $?
expect_eq "sealed copy converts" "ABC" "$(cat out.txt)"
rm -f out.txt

# Alter one byte of a section the loader never maps, so that the program
# still starts and has to notice the change itself.
hex=$(readelf -W -S sealed | sed -n 's/^ *\[ *[0-9]*\] \.comment  *[A-Z]*  *[0-9a-f]*  *\([0-9a-f]*\) .*/\1/p')
offset=$((16#${hex:-0}))
check "binary has a .comment section" test "$offset" -gt 0
cp sealed altered
byte=$(od -An -tu1 -j "$offset" -N1 altered | tr -d ' ')
printf "\\$(printf '%03o' $(( (byte + 1) % 256 )))" | dd of=altered bs=1 seek="$offset" conv=notrunc status=none
./altered -S -I in.txt -O out.txt > altered.out 2>&1
expect_eq "altered copy: status 1" 1 $?
check "altered copy: says why" grep -qF "Integrity check failed" altered.out
check "altered copy: touches no file" test ! -e out.txt
finish
