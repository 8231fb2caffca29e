# Front door. `make play` plays the game, `make test` runs every test; both install what is missing.
PRESET ?= dev
# One compile job per core, but no more than one per 2 GiB of memory: sanitizer builds of the
# larger files need well over a gigabyte each.
JOBS ?= $(shell n=$$(nproc); m=$$(awk '/MemTotal/ {print int($$2 / 2097152)}' /proc/meminfo); \
          [ "$$m" -lt 1 ] && m=1; [ "$$m" -lt "$$n" ] && n=$$m; echo $$n)
BUILD_DIR := build/$(PRESET)
# Tests at once: one a core. Every ctest call passes it, since the presets' "jobs": 0 means one
# at a time on CMake 3.25.
TEST_JOBS ?= $(shell nproc)
# The clang build's sample of the suites (ctest arguments; empty: all of them). GCC's make test
# runs them all; the sample leaves out the long session, the kills, the windows and the install.
CLANG_TESTS ?= -E '^(LongSession|KillDurability|InstallTest|WindowFps)\.'

FUZZ_SECONDS ?= 60
SOAK_LEVELS ?= 1000
SOAK_PRESET ?= release
# full: make soak also plays the whole table of bot sessions (ways x holds x styles x seeds);
# off: the long run only (CI, which plays the table's sample in make test and make asan).
SOAK_TABLE ?= full

.PHONY: deps configure build test play asan clang fuzz soak package icon bench clean format \
  format-check assets-check fresh-check layers-check web-test web-bench

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(TEST_JOBS)

play: build
	@bash scripts/play.sh $(BUILD_DIR)/src/quorvel

# The Debian package, from a release build: build/release/quorvel_<version>_amd64.deb. Only
# what the package ships is built (no tests or benchmarks).
package: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target quorvel_shipped
	@cd build/release && cpack -G DEB

# The README's two commands on a new minimal Debian 12 root made with debootstrap, from a clean
# clone of HEAD (needs root or sudo; see scripts/fresh_check.sh).
fresh-check: deps
	@bash scripts/fresh_check.sh

# Draws the icon again (offscreen, with the game's renderer) into packaging/icons.
icon: build
	@$(BUILD_DIR)/tools/icon_renderer/icon_renderer --out packaging/icons

# Every benchmark of bench/ on a release build, then the side by side with Godot (which the
# peer script installs when missing; nothing else here installs it).
bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@bash bench/run_all.sh build/release

# The web build played in headless Chromium as a phone with touch (tests/web/web.test.mjs):
# Debian's chromium and playwright-core installed when missing, build/web/ served on
# 127.0.0.1, the desktop build's trace for the same seeds beside it. Screenshots and traces
# in build/web-test/.
web-test: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target quorvel
	@test -f build/web/quorvel.wasm || $(MAKE) --no-print-directory web
	@bash scripts/web-browser.sh
	@cd tests/web && node --test web.test.mjs

# The web build's frame rate in L5's walk, its start-up and its compressed size
# (bench/web_bench.mjs; bench/README.md has the figures).
web-bench: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target quorvel
	@test -f build/web/quorvel.wasm || $(MAKE) --no-print-directory web
	@bash scripts/web-browser.sh
	@node bench/web_bench.mjs

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(TEST_JOBS)

# Everything built with clang++ and warnings as errors, beside GCC's build; then the suites
# (CLANG_TESTS picks them).
clang: deps
	@cmake --preset clang >/dev/null
	@cmake --build --preset clang -j $(JOBS)
	@ctest --preset clang -j $(TEST_JOBS) $(CLANG_TESTS)

# Every fuzz program for FUZZ_SECONDS each (clang, libFuzzer, ASan + UBSan + LeakSanitizer).
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

# The autoplay bot wins SOAK_LEVELS levels in one headless process (a SOAK_PRESET build):
# resident memory at levels 1, 100 and the last, error lines, the level stored at the end.
# Then, with SOAK_TABLE=full, every session of the table in tests/e2e/session_table_test.cpp.
soak: deps
	@cmake --preset $(SOAK_PRESET) >/dev/null
	@cmake --build --preset $(SOAK_PRESET) -j $(JOBS) --target quorvel \
	  $(if $(filter full,$(SOAK_TABLE)),test_e2e)
	@bash scripts/soak.sh build/$(SOAK_PRESET)/src/quorvel $(SOAK_LEVELS)
	@if [ "$(SOAK_TABLE)" = full ]; then \
	  bash scripts/session_table.sh build/$(SOAK_PRESET)/tests/test_e2e $(JOBS); fi

# Fails on any #include against the layer order written in scripts/layers_check.sh.
layers-check:
	@bash scripts/layers_check.sh src

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming the lines, where a source file differs from clang-format's layout.
format-check: deps
	@find src tests bench tools fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | \
	  xargs -0 clang-format --dry-run -Werror

# The asset generators of tools/ run into a scratch folder: what they write must be committed.
assets-check: deps
	@bash scripts/assets_check.sh

clean:
	@rm -rf build
