#!/usr/bin/env bash
# Installs what is needed, makes an optimised build without sanitizers in build-package/ and
# packs it into a Debian package for Debian 12, its dependencies computed from the binaries, then
# checks it with lintian (no error or warning allowed).
# Install the result with: sudo apt install ./build-package/velmora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only the packaged programs and the data tree are built, not the tests.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCHMARKS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build build-package -j "$(nproc)" --target game editor configtool server content
rm -f build-package/velmora_*.deb
(cd build-package && cpack -G DEB)
ls build-package/velmora_*.deb
bash tests/package/lintian-deb.sh build-package
