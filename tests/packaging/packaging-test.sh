#!/usr/bin/env bash
# Runs the programs where a user gets them and checks what comes with them.
#   packaging-test.sh build   SOURCE_DIR BUILD_DIR VERSION  the programs in BUILD_DIR/bin
#   packaging-test.sh install SOURCE_DIR BUILD_DIR VERSION  `cmake --install` into a temporary prefix
#   packaging-test.sh deb     SOURCE_DIR BUILD_DIR VERSION  `cpack -G DEB`, unpacked with `dpkg -x`
# Every program runs with a cleared environment: no display, no settings of the caller.
set -euo pipefail
mode=$1
source=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
version=$4

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs "$@" with an empty environment but for HOME (inside the scratch folder); leaves
# the exit code in $code and the output in $scratch/out and $scratch/err.
run_bare() {
  set +e
  env -i HOME="$scratch/home" "$@" > "$scratch/out" 2> "$scratch/err"
  code=$?
  set -e
}

expect() {  # expect CODE STREAM TEXT: exit code and a line of output
  [ "$code" -eq "$1" ] || fail "exit code $code, expected $1 (stderr: $(cat "$scratch/err"))"
  grep -qxF -- "$3" "$scratch/$2" || fail "$2 lacks the line '$3':$(printf '\n')$(cat "$scratch/$2")"
}

check_programs() {  # check_programs BIN_DIR
  local bin=$1
  for program in canrx canrx-hub canrx-cli; do
    run_bare "$bin/$program" --version
    expect 0 out "$program $version"
  done

  run_bare "$bin/canrx" --help
  expect 0 out "usage: canrx [OPTION]... [FILE]..."
  for option in /DocPathName= /LangId= /AppName= /StartOps= /VersionGuid= /RegKey= --version; do
    grep -qF -- "  $option" "$scratch/out" || fail "canrx --help does not list $option"
  done
  # The window's own options do not hide the question.
  run_bare "$bin/canrx" "/StartOps=localhost"$'\t'"1"$'\t'"0" --help
  expect 0 out "usage: canrx [OPTION]... [FILE]..."

  local no_display="canrx: no display to show the window on (set DISPLAY or WAYLAND_DISPLAY)"
  for platform in "" "QT_QPA_PLATFORM=xcb" "QT_QPA_PLATFORM=wayland;xcb"; do
    run_bare ${platform:+"$platform"} "$bin/canrx"
    expect 1 err "$no_display"
    [ "$(wc -l < "$scratch/err")" -eq 1 ] || fail "more than one line without a display ($platform):$(printf '\n')$(cat "$scratch/err")"
  done

  run_bare "$bin/canrx-hub" --help
  expect 0 out "usage: canrx-hub [options]"

  # A small job for the batch program: a candump log in, a document out, its list back.
  printf '(1700000000.000100) can0 123#11223344\n(1700000000.002100) can0 456#AA\n' > "$scratch/bus.log"
  run_bare "$bin/canrx-cli" import "$scratch/bus.log" -o "$scratch/bus.cmr"
  [ "$code" -eq 0 ] || fail "canrx-cli import: $(cat "$scratch/err")"
  run_bare "$bin/canrx-cli" dump "$scratch/bus.cmr"
  [ "$code" -eq 0 ] || fail "canrx-cli dump: $(cat "$scratch/err")"
  grep -q "456" "$scratch/out" && grep -q "11 22 33 44" "$scratch/out" \
    || fail "canrx-cli dump lacks the imported telegrams:$(printf '\n')$(cat "$scratch/out")"
}

# check_layout ROOT PROGRAM: the files of an install below ROOT whose desktop entry starts
# the window as PROGRAM (ROOT/bin/canrx after `cmake --install`, quoted where the prefix
# needs it; /usr/bin/canrx from the unpacked package).
check_layout() {
  local root=$1 program=$2
  local programs
  programs=$(cd "$root/bin" && ls | tr '\n' ' ')
  [ "$programs" = "canrx canrx-cli canrx-hub " ] || fail "bin/ holds '$programs', expected the three programs"
  for file in share/canrx/translations/canrx_de.qm share/canrx/examples/SimulatedVehicle.symx \
              share/icons/hicolor/scalable/apps/canrx.svg; do
    [ -s "$root/$file" ] || fail "$file is missing"
  done
  cmp -s "$root/share/canrx/examples/SimulatedVehicle.symx" "$source/examples/SimulatedVehicle.symx" \
    || fail "the example symbol file differs from examples/"
  for size in 16 32 48 64 128 256; do
    local png=$root/share/icons/hicolor/${size}x${size}/apps/canrx.png
    [ -s "$png" ] || fail "the ${size}x${size} icon is missing"
    # PNG signature, then the header chunk's width and height, big-endian.
    local header
    header=$(od -An -tx1 -j0 -N24 "$png" | tr -d ' \n')
    [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$png is no PNG picture"
    [ $((16#${header:32:8})) -eq "$size" ] && [ $((16#${header:40:8})) -eq "$size" ] \
      || fail "$png is not ${size}x${size}"
  done

  local entry=$root/share/applications/canrx.desktop
  [ -s "$entry" ] || fail "the desktop entry is missing"
  grep -qxF "Exec=$program %f" "$entry" \
    || fail "the desktop entry does not start $program: $(grep '^Exec' "$entry")"
  grep -qxF "Icon=canrx" "$entry" || fail "the desktop entry names another icon"
  if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
  fi

  local types=$root/share/mime/packages/canrx.xml
  [ -s "$types" ] || fail "the file types are missing"
  for line in '<mime-type type="application/x-canrx-document">' '<glob pattern="*.cmr"/>' \
              '<mime-type type="application/x-canrx-trace">' '<glob pattern="*.trc"/>' \
              '<mime-type type="text/x-candump-log">' '<glob pattern="*.log"/>'; do
    grep -qF -- "$line" "$types" || fail "the file types lack $line"
  done
  # Every type the file types define is one the desktop entry opens.
  for type in $(grep -o 'mime-type type="[^"]*"' "$types" | cut -d'"' -f2); do
    grep -q "^MimeType=.*$type;" "$entry" || fail "the desktop entry does not open $type"
  done
  if command -v update-mime-database > /dev/null; then
    mkdir -p "$scratch/mime/packages"
    cp "$types" "$scratch/mime/packages/"
    XDG_DATA_DIRS=$scratch XDG_DATA_HOME=$scratch update-mime-database "$scratch/mime" 2> "$scratch/mime-errors" || fail "update-mime-database: $(cat "$scratch/mime-errors")"
    [ ! -s "$scratch/mime-errors" ] || fail "update-mime-database: $(cat "$scratch/mime-errors")"
  fi
}

case $mode in
  build)
    check_programs "$build/bin"
    ;;
  install)
    # A blank in the prefix, which the desktop entry must quote.
    prefix="$scratch/install root"
    cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" \
      || fail "cmake --install: $(cat "$scratch/install.log")"
    check_layout "$prefix" "\"$prefix/bin/canrx\""
    check_programs "$prefix/bin"
    ;;
  deb)
    (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1) \
      || fail "cpack: $(cat "$scratch/cpack.log")"
    deb=$scratch/package/canrx_${version}_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch/package")"
    [ "$(dpkg-deb -f "$deb" Package)" = canrx ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
    for field in Maintainer Section Description; do
      [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
    done
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libqt6network6 libpugixml1v5 \
                   libstdc++6 libc6 qt6-qpa-plugins qt6-translations-l10n; do
      [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] \
        || fail "Depends lacks $library: $depends"
    done
    dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' \
      && fail "the package puts files outside /usr"
    dpkg -x "$deb" "$scratch/root"
    check_layout "$scratch/root/usr" /usr/bin/canrx
    check_programs "$scratch/root/usr/bin"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
echo "packaging $mode: all checks passed"
