#!/usr/bin/env bash
# Builds the packages that users install, from a clean clone of the
# committed state of this repository, into dist/:
#
#   libquill64-3, libquill64-dev, qlrun, quill-desktop   Debian packages, amd64
#   libquill32-3, quill32-jotter                         Debian packages, i386
#   quill64-VERSION-win64.zip, quill32-VERSION-win32.zip the DLL, its import
#                                                        library and .def, quill.h,
#                                                        qlrun.exe, README.txt; the
#                                                        win64 zip also parapix.exe
#                                                        with basic_mt.bas,
#                                                        jotter64.dll and
#                                                        jotter-host.exe, the win32
#                                                        zip jotter.dll
#
# and runs lintian on the Debian packages (an error fails the script).
# Release builds without tests; the build folders are build/package/.
#
#   scripts/package.sh               build dist/
#   scripts/package.sh --check       build, then check: install every package
#                                    on this machine, build a C program through
#                                    pkg-config and one through find_package(Quill),
#                                    run qlrun, qldesk and parapix, purge the
#                                    packages and find nothing left; list the
#                                    zips, check their files and link against them
#   scripts/package.sh --check-only  check what dist/ holds, without building
#
# Needs what `scripts/install.sh --package` installs; --check needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build/package
dist=$root/dist
jobs=${JOBS:-2}

usage() { sed -n '14,23s/^# \{0,1\}//p' "$0"; }
build=1 check=0
for argument in "$@"; do
  case "$argument" in
    --check) check=1 ;;
    --check-only) check=1 build=0 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "package.sh: unknown option '$argument'" >&2; usage >&2; exit 2 ;;
  esac
done

version=$(sed -n 's/^project(Quill VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }
say() { echo "== $*"; }
fail() { echo "package.sh: $*" >&2; exit 1; }

# ---- building ---------------------------------------------------------------

# Compiler flags as Debian builds its packages (hardening included); the
# preprocessor's go with the compiler's, since CMake reads no CPPFLAGS.
# debian_flags ARCH
debian_flags() {
  local flags
  flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_HOST_ARCH=$1 dpkg-buildflags --export=sh)
  eval "$flags"
  export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
}

# deb PRESET ARCH [CMAKE OPTIONS...]: a release build of a preset's toolchain
# and hosts, installed under /usr and split into packages by CPack.
deb() {
  local preset=$1 arch=$2
  shift 2
  say "Debian packages, $arch ($preset)"
  (
    debian_flags "$arch"
    cmake --preset "$preset" -B "$work/$arch" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DQUILL_BUILD_TESTS=OFF -DQUILL_PACKAGING=ON "$@" >"$work/$arch.configure.log"
    cmake --build "$work/$arch" -j "$jobs" >"$work/$arch.build.log"
    cpack --config "$work/$arch/CPackConfig.cmake" -B "$work/$arch/cpack" >"$work/$arch.cpack.log" 2>&1
  ) || fail "the $arch packages failed; see $work/$arch.*.log"
  cp "$work/$arch/cpack/"*.deb "$dist/"
}

# zip PRESET BITS HOSTS [CMAKE OPTIONS...]: a release build of a Windows
# preset with those hosts, installed with cmake --install and zipped in a
# folder of its own.
windows_zip() {
  local preset=$1 bits=$2 hosts=$3
  shift 3
  local name=quill$bits-$version-win$bits
  say "Windows zip, $name"
  (
    cmake --preset "$preset" -B "$work/win$bits" -DCMAKE_BUILD_TYPE=Release -DQUILL_BUILD_TESTS=OFF \
      -DQUILL_BUILD_HOSTS=ON "-DQUILL_HOSTS=$hosts" "$@" >"$work/win$bits.configure.log"
    cmake --build "$work/win$bits" -j "$jobs" >"$work/win$bits.build.log"
    rm -rf "$work/zip$bits"
    cmake --install "$work/win$bits" --prefix "$work/zip$bits/$name" --strip >"$work/win$bits.install.log"
    cd "$work/zip$bits"
    cmake -E tar cf "$dist/$name.zip" --format=zip "$name"
  ) || fail "the win$bits zip failed; see $work/win$bits.*.log"
}

build_all() {
  [ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "package.sh: note: uncommitted changes are not packaged (a clean clone of HEAD is)" >&2
  rm -rf "$work" "$dist"
  mkdir -p "$work" "$dist"
  say "clean clone of $(git rev-parse --short HEAD) in $work/source"
  git clone --quiet --no-hardlinks "$root" "$work/source"
  # The changelog's date and the files' times are the commit's.
  SOURCE_DATE_EPOCH=$(git -C "$work/source" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
  cd "$work/source"

  deb dev "$(dpkg --print-architecture)"
  # The 32-bit packages need the i386 Qt; install.sh provides it.
  if dpkg-query -W -f='${Status}' qt6-base-dev:i386 2>/dev/null | grep -q "install ok installed"; then
    # GNUInstallDirs leaves the multiarch folder out of a cross build.
    deb i386 i386 -DCMAKE_INSTALL_LIBDIR=lib/i386-linux-gnu
  else
    echo "package.sh: skipping the i386 packages: qt6-base-dev:i386 is not installed (scripts/install.sh)" >&2
  fi
  windows_zip win64 64 "qlrun;parapix;jotter"
  windows_zip win32 32 "qlrun;jotter"
  cd "$root"

  say "lintian"
  lintian --tag-display-limit 0 "$dist"/*.deb 2>&1 | grep -v '^running with root privileges' | tee "$work/lintian.txt"
  if grep -q '^E:' "$work/lintian.txt"; then
    fail "lintian reports errors (above)"
  fi
  for deb in "$dist"/*.deb; do
    dpkg-deb -x "$deb" "$work/unpacked"
  done
  if [ -d "$work/unpacked/usr/share/applications" ]; then
    desktop-file-validate "$work/unpacked/usr/share/applications/"*.desktop || fail "desktop-file-validate"
  fi
  say "written to $dist:"
  ls -l "$dist"
}

# ---- checking ---------------------------------------------------------------

check_failed=0
problem() { echo "CHECK FAILED: $*" >&2; check_failed=1; }
# expect_output WHAT EXPECTED COMMAND...: COMMAND succeeds and prints EXPECTED.
expect_output() {
  local what=$1 expected=$2 output
  shift 2
  if ! output=$("$@" 2>&1); then
    problem "$what: '$*' failed: $output"
  elif [ "$output" != "$expected" ]; then
    problem "$what: '$*' printed '$output', expected '$expected'"
  else
    echo "ok: $what"
  fi
}

check_debs() {
  [ "$(id -u)" -eq 0 ] || fail "--check installs packages: run it as root"
  local debs=("$dist"/*.deb)
  [ -e "${debs[0]}" ] || fail "no packages in $dist"
  local scratch
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' RETURN

  # The packages (name:arch) and every path they bring.
  local packages=() deb
  for deb in "${debs[@]}"; do
    packages+=("$(dpkg-deb -f "$deb" Package):$(dpkg-deb -f "$deb" Architecture)")
    dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); print $6 }' >>"$scratch/paths"
  done
  say "installing ${packages[*]}"
  local installed
  installed=$(dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' "${packages[@]}" 2>/dev/null |
              grep -v '^not-installed' || true)
  [ -z "$installed" ] || fail "already installed; purge them first: $installed"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${debs[@]}" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; fail "the packages do not install"; }

  local c_expected="Quill $version ($version x64)"
  # A C program built through pkg-config, and one through find_package(Quill).
  # shellcheck disable=SC2046
  if cc "$root/tests/install/consumer/main.c" $(pkg-config --cflags --libs quill64) -o "$scratch/pkg_config"; then
    expect_output "C program built with pkg-config quill64" "$c_expected" "$scratch/pkg_config"
  else
    problem "the C program does not build with pkg-config quill64"
  fi
  if cmake -S "$root/tests/install/consumer" -B "$scratch/cmake" >"$scratch/cmake.log" 2>&1 &&
     cmake --build "$scratch/cmake" >>"$scratch/cmake.log" 2>&1; then
    expect_output "C program built with find_package(Quill)" "$c_expected" "$scratch/cmake/quill_consumer"
  else
    cat "$scratch/cmake.log" >&2
    problem "the C program does not build with find_package(Quill)"
  fi

  # The programs, as a user starts them (qldesk and parapix answer --version before Qt starts).
  expect_output "qlrun --version" "qlrun (Quill) $version" qlrun --version
  expect_output "qlrun runs primes.bas" "$(cat "$root/tests/hosts/expected/primes.out")" \
    qlrun /usr/share/doc/qlrun/examples/primes.bas
  expect_output "qldesk --version" "qldesk (Quill) $version" env -u DISPLAY -u WAYLAND_DISPLAY qldesk --version
  expect_output "parapix --version" "parapix (Quill) $version" env -u DISPLAY -u WAYLAND_DISPLAY parapix --version
  # Every program and library finds the libraries it links.
  local binary
  for binary in /usr/bin/qlrun /usr/bin/qldesk /usr/bin/parapix /usr/lib/*/jotter/jotter-host \
                /usr/lib/*/jotter/libjotter.so /usr/lib/*/qldesk/*.so; do
    [ -e "$binary" ] || continue
    if ldd "$binary" 2>&1 | grep -q 'not found'; then
      problem "$binary: $(ldd "$binary" | grep 'not found' | tr -s ' \n' ' ')"
    fi
  done
  echo "ok: the installed programs and libraries find their libraries"
  man -w qlrun qldesk parapix >/dev/null || problem "a man page is missing"
  desktop-file-validate /usr/share/applications/qldesk.desktop /usr/share/applications/parapix.desktop ||
    problem "desktop-file-validate"

  say "purging"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; problem "the packages do not purge"; }
  installed=$(dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' "${packages[@]}" 2>/dev/null |
              grep -v '^not-installed' || true)
  [ -z "$installed" ] || problem "still known to dpkg: $installed"
  # Nothing of theirs is left: no file, and no folder that no other package owns.
  local path left=0
  while read -r path; do
    [ -n "$path" ] && [ "$path" != / ] || continue
    path=${path%/}
    if [ -e "$path" ] || [ -L "$path" ]; then
      if [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then
        continue
      fi
      problem "left after the purge: $path"
      left=1
    fi
  done < <(sort -u "$scratch/paths")
  [ $left -eq 1 ] || echo "ok: nothing is left after the purge"
}

check_zips() {
  local zip bits name list
  for bits in 64 32; do
    zip=$dist/quill$bits-$version-win$bits.zip
    name=quill$bits-$version-win$bits
    [ -f "$zip" ] || { problem "no $zip"; continue; }
    say "$(basename "$zip")"
    list=$(python3 -m zipfile -l "$zip" | awk 'NR > 1 { print $1 }')
    echo "$list"
    local file
    local hosts="bin/jotter.dll"
    [ "$bits" = 32 ] || hosts="bin/parapix.exe bin/basic_mt.bas bin/jotter64.dll bin/jotter-host.exe"
    for file in README.txt bin/quill$bits.dll bin/qlrun.exe include/quill.h lib/libquill$bits.dll.a \
                lib/quill$bits.def lib/cmake/Quill/QuillConfig.cmake $hosts; do
      grep -qxF "$name/$file" <<<"$list" || problem "$(basename "$zip") has no $file"
    done
    # The README's command line links a program against the zip's files.
    local scratch triple=x86_64-w64-mingw32
    [ "$bits" = 64 ] || triple=i686-w64-mingw32
    scratch=$(mktemp -d)
    python3 -m zipfile -e "$zip" "$scratch"
    if (cd "$scratch/$name" &&
        "$triple-gcc" "$root/tests/install/consumer/main.c" -Iinclude -Llib -lquill$bits -o host.exe); then
      echo "ok: a C program links against $(basename "$zip") as its README.txt says"
    else
      problem "a C program does not link against $(basename "$zip")"
    fi
    # qlrun.exe prints what qlrun prints, under Wine where it can run
    # (the wrapper exits with 77 where it cannot; the Wine prefix is kept).
    local output status
    output=$(cd "$root/examples" &&
             sh "$root/cmake/windows/wine-run.sh" "$bits" "$work/wine" "$scratch/$name/bin" \
               "$scratch/$name/bin/qlrun.exe" primes.bas 2>"$scratch/wine.log") && status=0 || status=$?
    if [ $status -eq 77 ]; then
      echo "skipped: qlrun.exe of $(basename "$zip"): $(cat "$scratch/wine.log")"
    elif [ $status -ne 0 ] || [ "$output" != "$(cat "$root/tests/hosts/expected/primes.out")" ]; then
      problem "qlrun.exe of $(basename "$zip") ended with $status and printed: $output"
    else
      echo "ok: qlrun.exe of $(basename "$zip") runs primes.bas under Wine"
    fi
    rm -rf "$scratch"
  done
}

if [ $build -eq 1 ]; then
  start=$SECONDS
  build_all
  say "built in $((SECONDS - start)) s"
fi
if [ $check -eq 1 ]; then
  check_debs
  check_zips
  [ $check_failed -eq 0 ] || fail "the check failed (above)"
  say "every check passed"
fi
