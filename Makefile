# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The two commands of the README, and the benchmarks.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: setup build run test bench clean

setup:
	./scripts/setup-debian.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tolvane

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(HARDENED) ./scripts/test-hardened.sh

bench: setup
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	./$(BUILD)-bench/bench/tolvane_xbench --markdown $(BUILD)-bench/xbench.md
	QT_QPA_PLATFORM=offscreen ./$(BUILD)-bench/bench/tolvane_bench --markdown $(BUILD)-bench/offscreen.md
	./bench/writeSpeedTable.sh README.md $(BUILD)-bench/xbench.md $(BUILD)-bench/offscreen.md
	./$(BUILD)-bench/bench/receiver/receiver_bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench

# The desktop side: the Debian package, its checks, the pictures and the
# screenshots (tools/ says more about each).
.PHONY: setup-packaging deb check-desktop icons screenshots clean-deb

setup-packaging:
	./scripts/setup-packaging.sh

deb: setup setup-packaging
	./tools/build-deb.sh $(BUILD)-deb

check-desktop: setup setup-packaging
	./tools/check-desktop.sh $(BUILD)-deb

icons: setup-packaging
	./tools/render-icons.sh

screenshots: build setup-packaging
	./tools/screenshots.sh $(BUILD)/tolvane docs/screenshots

clean: clean-deb
clean-deb:
	rm -rf $(BUILD)-deb

# The receiver against the real presentation programs (tools/check-programs.sh:
# installs evince, qpdfview, zathura and mupdf; not part of make test).
.PHONY: check-programs
check-programs: build
	./tools/check-programs.sh $(BUILD)

# The Windows side: a static cross build, its whole suite on Wine, and the
# installer (scripts/test-windows.sh; the static Qt is cached in ~/.cache/tolvane).
.PHONY: setup-windows test-windows clean-windows

setup-windows:
	./scripts/setup-windows.sh

test-windows:
	BUILD=$(BUILD)-windows JOBS=$(JOBS) ./scripts/test-windows.sh

clean: clean-windows
clean-windows:
	rm -rf $(BUILD)-windows

# The suite under ASan + UBSan + LSan, and the fuzzers (scripts/test-hardened.sh;
# clang, in $(BUILD)-asan and $(BUILD)-fuzz). `make test` runs each fuzzer for
# 30 s; `make fuzz FUZZ_SECONDS=600` runs them longer.
.PHONY: sanitize fuzz clean-hardened
FUZZ_SECONDS ?= 600
HARDENED = JOBS=$(JOBS) ASAN_BUILD=$(BUILD)-asan FUZZ_BUILD=$(BUILD)-fuzz

sanitize: setup
	$(HARDENED) ./scripts/test-hardened.sh sanitize

fuzz: setup
	$(HARDENED) FUZZ_SECONDS=$(FUZZ_SECONDS) ./scripts/test-hardened.sh fuzz

clean: clean-hardened
clean-hardened:
	rm -rf $(BUILD)-asan $(BUILD)-fuzz
