#!/usr/bin/env bash
# An encrypted volume against its clear copy, in the same run: the sample
# maker's volume encrypted under the metadata and keys of a volume Windows
# made (tests/data, AES-XTS 128; tools' encrypt-sample-volume), and
# the same volume in clear. Times, with the page cache warm (the decryption is
# what is measured): unlocking alone (the key's derivation), a scan, a deep
# scan (every sector read and decrypted) and a restore of every deleted file,
# each encrypted and clear, and their ratios once the unlocking is taken
# off; the deep scan's decryption in MiB/s against `openssl speed -evp
# aes-128-xts` on this machine. Medians of RUNS runs (default 3).
#   bench/bitlocker-benchmark.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build test bench
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vantrel-cli make-sample-disk encrypt-sample-volume bitlocker-decrypt-bench >/dev/null

runs=${RUNS:-3}
source bench/measuring.sh
data=build/bench-data/bitlocker
archive=tests/data/bitlocker-images.tar.xz
if [ ! -f "$data/encrypted.img" ]; then
  mkdir -p "$data"
  tar -xJf "$archive" -C "$data"
  build/bin/make-sample-disk --out "$data/sample.img" --size-mib 100 --files 100 --deleted 40 --keep-partition --seed 43 --quiet
fi
recovery=$(sed -n '/^\[bitlk-aes-xts-128\]/,/^\[/s/^RP=//p' "$data/bitlocker-images/keys.conf")
build/bin/encrypt-sample-volume "$data/bitlocker-images/bitlk-aes-xts-128.img" "$recovery" "$data/sample.img.partition" \
  "$data/encrypted.img"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
encrypted=(--drive "0=$data/encrypted.img" --recovery-password "$recovery")
clear=(--drive "0=$data/sample.img.partition")

seconds() {  # seconds COMMAND...: the wall time of one run
  local start end
  rm -rf "$work/out"
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo "scale=3; ($end - $start) / 1000000000" | bc
}
declare -A samples
for ((r = 0; r < runs; r++)); do
  samples[unlock]+=" $(seconds build/bin/vantrel-cli "${encrypted[@]}" drives)"
  for kind in encrypted clear; do
    declare -n args=$kind
    partition=$([ $kind = encrypted ] && echo 2 || echo 1)
    samples[scan_$kind]+=" $(seconds build/bin/vantrel-cli "${args[@]}" scan $partition --quiet)"
    samples[deep_$kind]+=" $(seconds build/bin/vantrel-cli "${args[@]}" scan $partition --deep --quiet)"
    samples[restore_$kind]+=" $(seconds build/bin/vantrel-cli "${args[@]}" restore $partition --deleted-only --quiet --to "$work/out")"
  done
done
declare -A m
for name in "${!samples[@]}"; do m[$name]=$(median ${samples[$name]}); done
unlock=${m[unlock]}
less() { echo "scale=3; $1 - $unlock" | bc; }
ratio() { echo "scale=2; ($1 - $unlock) / $2" | bc; }
mib=$(( $(stat -c %s "$data/sample.img.partition") / 1048576 ))
decrypt=$(echo "scale=3; ${m[deep_encrypted]} - $unlock - ${m[deep_clear]}" | bc)
rate=$(echo "scale=0; $mib / ($decrypt + 0.001)" | bc)
openssl_rate=$(openssl speed -evp aes-128-xts -seconds 1 2>/dev/null | awk 'tolower($1) == "aes-128-xts" { v = $NF; sub("k", "", v); printf "%.0f", v * 1000 / 1048576 }')
echo "BitLocker benchmark, $(date +%F), $(nproc) cores; a ${mib} MiB volume, AES-XTS 128; page cache warm; medians of $runs"
echo
echo "| | encrypted s | clear s | ratio (unlocking aside) |"
echo "|---|---:|---:|---:|"
echo "| unlocking (the key's derivation) | $unlock | | |"
for step in scan deep restore; do
  echo "| $step | $(less "${m[${step}_encrypted]}") | ${m[${step}_clear]} | $(ratio "${m[${step}_encrypted]}" "${m[${step}_clear]}") |"
done
echo
echo "Decryption in the deep scan: about $rate MiB/s (the deep scan's extra time for $mib MiB); openssl speed -evp aes-128-xts: ${openssl_rate:-?} MiB/s (16 KiB blocks)."
# The sector cipher alone against OpenSSL's XTS on sectors of the same size, in the same run. Target: 0.8 x.
cipher_rate=$(build/bin/bitlocker-decrypt-bench 2)
openssl_512=$(openssl speed -evp aes-128-xts -bytes 512 -seconds 2 2>/dev/null | awk 'tolower($1) == "aes-128-xts" { v = $NF; sub("k", "", v); printf "%.0f", v * 1000 / 1048576 }')
echo "Sector cipher (AES-XTS 128, 512-byte sectors): $cipher_rate MiB/s; openssl speed -evp aes-128-xts -bytes 512: ${openssl_512:-?} MiB/s ($(echo "scale=2; $cipher_rate / ${openssl_512:-0}" | bc 2>/dev/null || echo ?) x; target 0.8 x)."
