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

.PHONY: deps configure build test play web web-test web-bench asan clang fuzz soak package icon \
  shots bench clean format format-check assets-check fresh-check layers-check art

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

# The browser build into build/web/ (see scripts/web_deps.sh for what it builds first).
WEB_JOBS ?= $(JOBS)
web: deps
	@bash scripts/web_deps.sh build
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(WEB_JOBS)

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

# The contact sheet: every moment of tools/shots/sheet.txt shot offscreen, frame for frame, and
# tiled with its label into build/shots/contact_sheet.png.
shots: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target quorvel contact_sheet
	@python3 scripts/shots.py --program $(BUILD_DIR)/src/quorvel \
	  --tiler $(BUILD_DIR)/tools/contact_sheet/contact_sheet --sheet tools/shots/sheet.txt \
	  --out build/shots

# The models of assets/Models, made again by their Blender scripts (tools/art/NAME.py writes
# NAME.glb). Blender is a tool of this target only: install it with apt-get install blender.
art:
	@bash scripts/art.sh assets/Models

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
	@$(MAKE) --no-print-directory web
	@bash scripts/web-browser.sh
	@cd tests/web && node --test web.test.mjs

# The web build's frame rate in L5's walk, its start-up and its compressed size
# (bench/web_bench.mjs; bench/README.md has the figures).
web-bench: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target quorvel
	@$(MAKE) --no-print-directory web
	@bash scripts/web-browser.sh
	@node bench/web_bench.mjs

# The whole suite under ASan + UBSan. The asan preset builds with clang and warnings as errors,
# and with libFuzzer's coverage, so the same tree is CI's clang build and holds the fuzz
# programs; ASAN_PRESET=asan-gcc builds and runs it with GCC instead.
ASAN_PRESET ?= asan
asan: deps
	@cmake --preset $(ASAN_PRESET) >/dev/null
	@cmake --build --preset $(ASAN_PRESET) -j $(JOBS)
	@ctest --preset $(ASAN_PRESET) -j $(TEST_JOBS)

# Everything built with clang++ and warnings as errors, beside GCC's build; then the suites
# (CLANG_TESTS picks them).
clang: deps
	@cmake --preset clang >/dev/null
	@cmake --build --preset clang -j $(JOBS)
	@ctest --preset clang -j $(TEST_JOBS) $(CLANG_TESTS)

# Every fuzz program for FUZZ_SECONDS each (clang, libFuzzer, ASan + UBSan + LeakSanitizer), from
# the asan preset's tree.
fuzz: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/fuzz.sh build/asan $(FUZZ_SECONDS)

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
