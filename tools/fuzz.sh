#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; the core instrumented for coverage) and runs them
# all at once, each for the given number of seconds (default 60), seeding the
# corpora from the test fixtures.
#   tools/fuzz.sh [SECONDS] [TARGET...]
# Findings are kept in build-fuzz/findings/; a finding fails the script. An
# input that runs longer than FUZZ_TIMEOUT seconds (default 10) is a finding:
# raise it for long runs on a machine busy with other work.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(mft_record partition_table gpt boot_sector attribute_list lznt1 cluster_bitmap scan_image ini_file mask_matcher command_program_path recycle_bin_index recycle_bin_stage lost_volume_search earlier_records earlier_file_systems bitlocker_metadata bitlocker_opening bitlocker_password recovery_password restore_names preview_bytes rescue_map cluster_claims cluster_contests carve_pictures carve_documents carve_archives carve_media index_block volume_name)

tools/install-dependencies.sh build fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVANTREL_FUZZ=ON -DVANTREL_BUILD_TESTS=OFF \
  -DVANTREL_BUILD_TOOLS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target make-sample-disk $(printf 'fuzz_%s ' "${targets[@]}")

# Seeds: records, tables and files from a real volume made by libntfs-3g.
seeds=build-fuzz/seeds
if [ ! -d "$seeds" ]; then
  mkdir -p "$seeds"/{mft_record,partition_table,gpt,boot_sector,attribute_list,scan_image,ini_file,mask_matcher,command_program_path}
  image=build-fuzz/seed-volume.img
  [ -f "$image" ] || build-fuzz/bin/make-sample-disk --out "$image" --files 4000 --deleted 400 --quiet
  mft=$((2048 * 512 + 4 * 4096))
  for i in $(seq 0 4 300); do
    dd if="$image" of="$seeds/mft_record/record-$i" bs=1024 skip=$((mft / 1024 + i)) count=1 status=none
  done
  dd if="$image" of="$seeds/partition_table/mbr" bs=512 count=1 status=none
  dd if="$image" of="$seeds/scan_image/mft-head" bs=1024 skip=$((mft / 1024)) count=96 status=none
  dd if="$image" of="$seeds/scan_image/mft-middle" bs=1024 skip=$((mft / 1024 + 1000)) count=64 status=none
  cp resources/lang/*.ini "$seeds/ini_file/"
  printf '*.doc\nreport.doc' > "$seeds/mask_matcher/1"
  printf '[a-c]*.t?t\nbook.txt' > "$seeds/mask_matcher/2"
  printf '[!0-9]*\nx1' > "$seeds/mask_matcher/3"
  printf '"%%ProgramFiles%%\\Viewer\\view.exe" "%%1"' > "$seeds/command_program_path/1"
  printf '%%SystemRoot%%\\system32\\rundll32.exe shell32.dll,Control_RunDLL %%1' > "$seeds/command_program_path/2"
  printf 'START C:\\x\\y.cmd,1' > "$seeds/command_program_path/3"
fi

# Seeds of the disk-layout decoders: a GPT made by sfdisk, the volume's boot
# sector, an attribute list of three entries.
if [ ! -f "$seeds/gpt/gpt" ]; then
  mkdir -p "$seeds"/{gpt,boot_sector,attribute_list}
  disk=build-fuzz/seed-gpt.img
  truncate -s 64M "$disk"
  printf 'label: gpt\nstart=2048, size=8192, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n' |
    PATH=$PATH:/usr/sbin:/sbin sfdisk -q "$disk" >/dev/null
  dd if="$disk" of="$seeds/gpt/gpt" bs=512 skip=1 count=33 status=none
  dd if=build-fuzz/seed-volume.img of="$seeds/boot_sector/ntfs" bs=512 skip=2048 count=1 status=none
  printf '\x10\0\0\0\x20\0\0\x1a\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0''\x80\0\0\0\x20\0\0\x1a\0\0\0\0\0\0\0\0\x07\0\0\0\0\0\1\0\1\0\0\0\0\0\0\0''\x80\0\0\0\x20\0\0\x1a\x40\0\0\0\0\0\0\0\x09\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0' \
    > "$seeds/attribute_list/three"
fi

# Seeds of the LZNT1 decompressor (a compressed chunk, a stored chunk) and of
# the cluster bitmap (a range, then bitmap bytes, then a run list).
if [ ! -d "$seeds/lznt1" ]; then
  mkdir -p "$seeds"/{lznt1,cluster_bitmap}
  printf '\x05\xb0\x08abc\x06\x20\0\0' > "$seeds/lznt1/abc"
  { printf '\xff\x3f'; head -c 4096 /dev/zero | tr '\0' 'x'; } > "$seeds/lznt1/stored"
  printf '\x03\0\0\0\0\0\0\0\x20\0\0\0\0\0\0\0\x08\x08\xff\x00\x00\x11\x08\x02\0' > "$seeds/cluster_bitmap/range"
fi

# Seeds of the search for lost partitions: the sample volume's boot sector,
# at the disk's start and at its first 1 MiB boundary.
if [ ! -d "$seeds/lost_volume_search" ]; then
  mkdir -p "$seeds/lost_volume_search"
  { dd if=build-fuzz/seed-volume.img bs=512 skip=2048 count=1 status=none
    dd if=build-fuzz/seed-volume.img bs=512 skip=2048 count=1 status=none; } > "$seeds/lost_volume_search/boot"
fi

# Seeds of the Recycle Bin's index files: a "$I" of version 2 for C:\a.txt.
if [ ! -d "$seeds/recycle_bin_index" ]; then
  mkdir -p "$seeds/recycle_bin_index"
  printf '\x02\0\0\0\0\0\0\0\x88\x13\0\0\0\0\0\0\0\x80\x3e\xd5\xde\xb1\xd9\x01\x09\0\0\0C\0:\0\\\0a\0.\0t\0x\0t\0\0\0' \
    > "$seeds/recycle_bin_index/version2"
fi

# Seeds of the restore's name planning: a limit of 255, then names that meet
# once made safe, by letter case, and when cut to the limit.
if [ ! -d "$seeds/restore_names" ]; then
  mkdir -p "$seeds/restore_names"
  printf '\xff\0a:b\0a%%3Ab\0CON\0%%43ON\0x.\0x%%2E\0Report.TXT\0report.txt\0..\0\0' > "$seeds/restore_names/meeting"
  { printf '\x28\0'; head -c 300 /dev/zero | tr '\0' 'n'; printf '.jpeg\0'; head -c 300 /dev/zero | tr '\0' 'n'; printf '.jpeg'; } \
    > "$seeds/restore_names/long"
fi

# Seeds of the preview: the first bytes of a PNG, a UTF-16 text and a WebP.
if [ ! -d "$seeds/preview_bytes" ]; then
  mkdir -p "$seeds/preview_bytes"
  printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' > "$seeds/preview_bytes/png"
  printf '\xff\xfeh\0i\0' > "$seeds/preview_bytes/utf16"
  printf 'RIFF\x10\0\0\0WEBPVP8 ' > "$seeds/preview_bytes/webp"
fi

# Seeds of the deep scan's record search: MFT records of the sample volume.
if [ ! -d "$seeds/earlier_records" ]; then
  mkdir -p "$seeds/earlier_records"
  { printf '\0\0\x10\0\0\0\0\0'; dd if=build-fuzz/seed-volume.img bs=1024 skip=$((2048 / 2 + 16 + 64)) count=3 status=none; } \
    > "$seeds/earlier_records/records"
fi

# Seeds of the Recycle Bin stage and the earlier file systems' listing: the
# MFT's first records of a volume with Recycle Bins (its folders, the bins,
# their index files); for the latter after two bytes that choose 1 KiB records
# and 4 KiB clusters.
if [ ! -d "$seeds/recycle_bin_stage" ]; then
  mkdir -p "$seeds"/{recycle_bin_stage,earlier_file_systems}
  image=build-fuzz/seed-recycled.img
  [ -f "$image" ] || build-fuzz/bin/make-sample-disk --out "$image" --files 60 --deleted 10 --size-mib 64 --recycle-bin --quiet
  mft=$((2048 * 512 + 4 * 4096))
  dd if="$image" of="$seeds/recycle_bin_stage/mft-head" bs=1024 skip=$((mft / 1024)) count=128 status=none
  { printf '\0\3'; dd if="$image" bs=1024 skip=$((mft / 1024)) count=48 status=none; } > "$seeds/earlier_file_systems/mft-head"
fi

# Seeds of the recovery password's parsing: one with dashes, one with spaces, one mistyped.
if [ ! -d "$seeds/recovery_password" ]; then
  mkdir -p "$seeds/recovery_password"
  printf '000011-000022-000033-000044-000055-000066-000077-000088' > "$seeds/recovery_password/dashes"
  printf '000011 000022 000033 000044 000055 000066 000077 000088' > "$seeds/recovery_password/spaces"
  printf '000011-000022-000034-000044-000055-000066-000077-000088' > "$seeds/recovery_password/mistyped"
fi

# Seeds of the rescue map: a map as GNU ddrescue writes it, with a bad area and an untried one.
if [ ! -d "$seeds/rescue_map" ]; then
  mkdir -p "$seeds/rescue_map"
  printf '# Mapfile\n# current_pos  current_status  current_pass\n0x0230F600     +               1\n#      pos        size  status\n0x00000000  0x0230F200  +\n0x0230F200  0x00000400  -\n0x0230F600  0x01DF0A00  ?\n' \
    > "$seeds/rescue_map/ddrescue"
fi

# Seeds of the claims of a record: the sample volume's $MFT record (its runs) and record 6's, each followed by
# bitmap bytes.
if [ ! -d "$seeds/cluster_claims" ]; then
  mkdir -p "$seeds/cluster_claims"
  for record in 0 6; do
    { dd if=build-fuzz/seed-volume.img bs=1024 skip=$(((2048 * 512 + 4 * 4096) / 1024 + record)) count=1 status=none
      head -c 64 /dev/zero | tr '\0' '\377'; } > "$seeds/cluster_claims/record$record"
  done
fi

# Seeds of the judgement of claimed clusters, a file a line: log number, change and modification times, source,
# cluster size, clusters, lost clusters, one stretch (start, length) and the figure. Two files on the same bytes,
# one later than the other, and a third of an earlier file system over both.
if [ ! -d "$seeds/cluster_contests" ]; then
  mkdir -p "$seeds/cluster_contests"
  printf '\001\012\001\000\003\010\001\001\001\001\144\001\010\001\144' > "$seeds/cluster_contests/pair"
  printf '\001\024\001\000\003\010\001\001\001\001\150\001\004\001\144' >> "$seeds/cluster_contests/pair"
  printf '\001\001\001\001\005\002\001\001\001\001\100\001\100\001\144' >> "$seeds/cluster_contests/pair"
  printf '%024d' 0 >> "$seeds/cluster_contests/pair"
fi

# Seeds of the carving's walks: the files the carving tests make, by family.
if [ ! -d "$seeds/carve_media" ]; then
  python3 tests/volumes/make_carve_inputs.py build-fuzz/carve-inputs
  mkdir -p "$seeds/carve_pictures" "$seeds/carve_documents" "$seeds/carve_archives" "$seeds/carve_media"
  cp build-fuzz/carve-inputs/*.jpg build-fuzz/carve-inputs/small.png build-fuzz/carve-inputs/*.gif \
    build-fuzz/carve-inputs/*.bmp build-fuzz/carve-inputs/*.tif build-fuzz/carve-inputs/*.nef "$seeds/carve_pictures/"
  cp build-fuzz/carve-inputs/*.pdf build-fuzz/carve-inputs/*.sqlite build-fuzz/carve-inputs/*.doc \
    build-fuzz/carve-inputs/*.xls "$seeds/carve_documents/"
  cp build-fuzz/carve-inputs/*.wav build-fuzz/carve-inputs/*.mp4 build-fuzz/carve-inputs/*.mov \
    build-fuzz/carve-inputs/*.mp3 "$seeds/carve_media/"
  cp build-fuzz/carve-inputs/*.zip build-fuzz/carve-inputs/*.docx build-fuzz/carve-inputs/*.ods \
    build-fuzz/carve-inputs/*.gz build-fuzz/carve-inputs/*.7z build-fuzz/carve-inputs/*.rar "$seeds/carve_archives/"
fi

# Seeds of the folders' index blocks: the first few of the sample volume.
if [ ! -d "$seeds/index_block" ]; then
  mkdir -p "$seeds/index_block"
  python3 - build-fuzz/seed-volume.img "$seeds/index_block" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
found = 0
for at in range(0, len(data), 4096):
    if data[at:at + 4] == b"INDX":
        open("%s/block-%d" % (sys.argv[2], found), "wb").write(data[at:at + 4096])
        found += 1
        if found == 4:
            break
PY
fi

# Seeds of the volume's label: the $Volume file's record of the sample volume.
if [ ! -d "$seeds/volume_name" ]; then
  mkdir -p "$seeds/volume_name"
  mft=$((2048 * 512 + 4 * 4096))
  dd if=build-fuzz/seed-volume.img of="$seeds/volume_name/record-3" bs=1024 skip=$((mft / 1024 + 3)) count=1 status=none
fi

# Seeds of BitLocker's metadata: a block of a volume Windows encrypted.
if [ ! -d "$seeds/bitlocker_metadata" ]; then
  mkdir -p "$seeds/bitlocker_metadata" build-fuzz/bitlocker
  tar -xJf tests/data/bitlocker-images.tar.xz -C build-fuzz/bitlocker
  dd if=build-fuzz/bitlocker/bitlocker-images/bitlk-aes-xts-128.img bs=4096 skip=$((0x2195000 / 4096)) count=1 \
    status=none > "$seeds/bitlocker_metadata/block"
  dd if=build-fuzz/bitlocker/bitlocker-images/bitlk-aes-xts-128.img bs=512 count=1 status=none \
    > "$seeds/bitlocker_metadata/first-sector"
  # The opening: the metadata of a volume whose protection is suspended (its clear key opens it).
  mkdir -p "$seeds/bitlocker_opening"
  dd if=build-fuzz/bitlocker/bitlocker-images/bitlk-clearkey-aes-cbc-128.img bs=4096 skip=$((0x2195000 / 4096)) count=1 \
    status=none > "$seeds/bitlocker_opening/clear-key-block"
  # The password path: a password of 8 bytes, then the metadata of a volume a password protects.
  mkdir -p "$seeds/bitlocker_password"
  { printf '\x10password'; dd if=build-fuzz/bitlocker/bitlocker-images/bitlk-aes-xts-128.img bs=4096 \
      skip=$((0x2195000 / 4096)) count=1 status=none; } > "$seeds/bitlocker_password/password-block"
  rm -rf build-fuzz/bitlocker
fi
mkdir -p "$seeds/bitlocker_metadata" "$seeds/bitlocker_opening" "$seeds/bitlocker_password"

mkdir -p build-fuzz/findings
source tools/leak-checks.sh
leaks=1
probe_dir=$(mktemp -d)  # where the probe's own artefact lands, away from the findings
if ! leak_checks_work build-fuzz/bin/fuzz_${targets[0]} -runs=1 -artifact_prefix="$probe_dir/"; then
  leaks=0
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
fi
rm -rf "$probe_dir"
# All targets run at the same time, each for SECONDS; then each one's outcome is told.
run_target() {
  build-fuzz/bin/fuzz_$1 "build-fuzz/corpus/$1" "$seeds/$1" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-10}" \
    -rss_limit_mb=4096 -detect_leaks=$leaks -artifact_prefix=build-fuzz/findings/$1- -print_final_stats=1 \
    > build-fuzz/fuzz_$1.log 2>&1
}
echo "== ${targets[*]}: ${seconds}s each, all at once"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  run_target "$target" &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if ! wait "${pids[$i]}"; then
    echo "fuzz_$target FOUND A PROBLEM: see build-fuzz/fuzz_$target.log and build-fuzz/findings/"
    tail -40 build-fuzz/fuzz_$target.log
    status=1
  else
    echo "fuzz_$target: $(grep -E "stat::number_of_executed_units|stat::peak_rss_mb" build-fuzz/fuzz_$target.log | tr -s ' \n' ' ')"
  fi
done
exit $status
