# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The README's two commands and the developers' ones, each a CMake preset
# or two (CMakePresets.json). Every command installs what it uses first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
export CTEST_PARALLEL_LEVEL := $(JOBS)
# `make test` runs each fuzzer this long; `make fuzz` runs them longer.
FUZZ_SECONDS ?= 30
LONG_FUZZ_SECONDS ?= 600

.PHONY: setup build run test sanitize fuzz bench clean

setup:
	./scripts/setup-debian.sh run

build: setup
	cmake --preset default
	cmake --build --preset default

run: setup
	cmake --preset default
	cmake --build --preset default --target tolvane
	./build/tolvane

# The suite, then the suite under ASan + UBSan + LSan, then the fuzzers.
test:
	./scripts/setup-debian.sh test
	cmake --workflow --preset default
	cmake --workflow --preset asan
	FUZZ_SECONDS=$(FUZZ_SECONDS) cmake --workflow --preset fuzz

sanitize:
	./scripts/setup-debian.sh test
	cmake --workflow --preset asan

fuzz:
	./scripts/setup-debian.sh test
	FUZZ_SECONDS=$(LONG_FUZZ_SECONDS) cmake --workflow --preset fuzz

# The figures go to build-bench/speed.md and into the developers' guide;
# `make bench BENCH_GUIDE=` leaves the guide as it is.
BENCH_GUIDE ?= docs/DEVELOPING.md
bench:
	./scripts/setup-debian.sh bench
	cmake --preset bench
	cmake --build --preset bench
	./build-bench/bench/tolvane_xbench --markdown build-bench/xbench.md
	QT_QPA_PLATFORM=offscreen ./build-bench/bench/tolvane_bench --markdown build-bench/offscreen.md
	./build-bench/bench/receiver/receiver_bench >build-bench/receiver.txt
	cat build-bench/receiver.txt
	/usr/bin/python3 bench/receiver/receiverFromOutside.py --receiver build-bench/src/receiver/program/tolvane-receiver \
	  --clock build-bench/bench/receiver/bench_keyClock --plain build-bench/bench/receiver/bench_plainKeyServer \
	  >build-bench/outside.md
	cat build-bench/outside.md
	/usr/bin/python3 bench/receiver/presenterConsole.py --receiver build-bench/src/receiver/program/tolvane-receiver \
	  --slide build-bench/bench/receiver/bench_slide >build-bench/console.md
	cat build-bench/console.md
	./bench/writeSpeedTable.sh build-bench/speed.md build-bench/xbench.md \
	  build-bench/offscreen.md build-bench/receiver.txt $(BENCH_GUIDE)

clean:
	rm -rf build build-asan build-fuzz build-bench

# The include graph by folder: no edge upward, no cycle, no binding named
# outside the platform layer; and the files as .clang-format writes them.
.PHONY: check-layout check-format
check-layout:
	python3 tools/check-layout.py

check-format:
	./scripts/setup-debian.sh test
	python3 tools/check-format.py

# The desktop side: the Debian package, its checks, the pictures and the
# screenshots (tools/ says more about each).
.PHONY: deb check-desktop icons screenshots annotate clean-deb

deb: setup
	./scripts/setup-packaging.sh deb
	./tools/build-deb.sh

check-desktop: setup
	./scripts/setup-packaging.sh check-desktop
	./tools/check-desktop.sh

icons:
	./scripts/setup-packaging.sh icons
	./tools/render-icons.sh

screenshots: build
	./scripts/setup-packaging.sh screenshots
	./tools/screenshots.sh build/tolvane docs/screenshots

# Licence and copyright lines on every file in git that has none yet; files
# that cannot carry a comment are named in .reuse/dep5.
annotate:
	./scripts/install-missing.sh reuse
	git ls-files -z | xargs -0 reuse annotate --copyright="The Tolvane developers" --year=2026 \
	  --license=GPL-3.0-or-later --skip-existing --skip-unrecognised

clean: clean-deb
clean-deb:
	rm -rf build-deb

# The receiver against the real presentation programs (tools/check-programs.sh:
# installs evince, qpdfview, zathura and mupdf; not part of make test).
.PHONY: check-programs
check-programs: build
	./tools/check-programs.sh build

# The Windows side: a static cross build, its whole suite on Wine, and the
# installer (scripts/test-windows.sh; the static Qt is cached in ~/.cache/tolvane).
.PHONY: setup-windows test-windows clean-windows

setup-windows:
	./scripts/setup-windows.sh

test-windows:
	JOBS=$(JOBS) ./scripts/test-windows.sh

clean: clean-windows
clean-windows:
	rm -rf build-windows
