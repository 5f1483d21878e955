# Entry points: `make run` plays the game, `make test` builds it and runs every
# test, `make web` builds it for the browser and `make serve-web` serves that;
# `make install`, `make package` and `make dist` make what is handed on. Each
# target first installs what is missing (scripts/install-deps.sh returns
# at once when everything is there), then configures and builds through the
# CMake presets, which only redo what changed.

JOBS ?= $(shell nproc)
CTEST_JOBS ?= $(JOBS)
MAKEFLAGS += --no-print-directory
CLANG_FORMAT ?= clang-format-14

# The passes of `make test`; each one is a target below.
TEST_PASSES := check-format test-default asan test-fuzz test-aarch64 test-web test-package
# The builds of the configure presets of the same names (CMakePresets.json).
BUILDS := build-default build-asan build-fuzz build-web build-release
# The C++ sources `make format` formats and `make check-format` checks.
FORMATTED = $(shell find $(wildcard src tests bench fuzz) -name '*.cpp' -o -name '*.h')
# Where `make test` keeps its output.
TEST_LOG ?= build/make-test.log
# Seconds each fuzz target runs in `make test`.
FUZZ_SECONDS ?= 25
# The port `make serve-web` serves the page on, on 127.0.0.1.
WEB_PORT ?= 8080
# Where `make install` puts the game; DESTDIR, when set, is put before it.
PREFIX ?= /usr/local
# Where `make package` and `make dist` write what they make.
DIST_DIR ?= build/dist
# The one version, project()'s in CMakeLists.txt, which `--version` prints.
VERSION := $(shell sed -n 's/^project.gridcaster VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

.PHONY: run test test-passes test-timing bench format check-format asan deps web serve-web install package dist \
	$(BUILDS) $(TEST_PASSES)

deps:
ifndef NO_DEPS
	@scripts/install-deps.sh
endif

# build-PRESET configures and builds everything of that preset.
$(BUILDS): build-%: deps
	cmake --preset $*
	cmake --build --preset $* -j $(JOBS)

# The programs, their assets and demos, the README and LICENSE, the man pages,
# the desktop entry, its icons and the AppStream metainfo, under PREFIX, from
# the release build (the two programs alone).
install: build-release
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

# The same files under /usr in a Debian package, DIST_DIR/gridcaster_VERSION_ARCH.deb,
# depending on the shared libraries the programs link, as dpkg-shlibdeps finds them.
package: build-release
	cd build/release && cpack -G DEB -B "$(abspath $(DIST_DIR))"
	rm -rf "$(DIST_DIR)/_CPack_Packages"

# DIST_DIR/gridcaster-VERSION.tar.gz, every tracked file as it is in the
# working tree, and DIST_DIR/gridcaster-VERSION-web.tar.gz, the page's files.
dist: web
	scripts/dist.sh $(VERSION) "$(DIST_DIR)"

# The game for the browser, built with emscripten: the page with its .js,
# .wasm and the preloaded assets in build/web, the demo player for node in
# build/wasm (build/wasm/gridcaster_demo_node runs it).
web: deps
	cmake --preset web
	cmake --build --preset web -j $(JOBS) --target gridcaster_web gridcaster_demo

# A browser will not run the page from file://: it needs a server.
serve-web: web
	node scripts/serve-web.mjs build/web $(WEB_PORT)

# The game finds its assets relative to the working directory: the repository root.
run: build-default
	./build/default/gridcaster

# The passes run side by side, each building and testing in its own
# directory; each one's output is shown whole when it ends. The dependencies
# are installed once, before any of them starts, and the scenarios that
# measure the game's frame rate (label timing) run last, on a quiet machine.
# Side by side, each ctest runs three quarters of the cores' worth of tests:
# most of the long ones wait on a window or a clock rather than compute (with
# half, a second run kept nine of fifteen cores busy), and with all of them
# the few long ones were starved by hundreds of short ones; the fuzzers, which
# run for a fixed time, yield to both. The output is kept in TEST_LOG, and
# what failed is said again at the end.
test: deps
	@scripts/keep-test-log.sh $(TEST_LOG) \
		$(MAKE) -j $(words $(TEST_PASSES)) --output-sync=target test-passes NO_DEPS=1 CTEST_SELECT="-LE timing" \
		CTEST_JOBS=$$(( $(JOBS) * 3 / 4 )) FUZZ_NICE="nice -n 10"
	@scripts/keep-test-log.sh $(TEST_LOG).timing $(MAKE) test-timing NO_DEPS=1

test-passes: $(TEST_PASSES)

# Two games at once, each in its own display, keep their pace given four
# cores or more; on fewer they take turns.
test-timing: build-default build-asan
	if [ $(JOBS) -ge 4 ]; then \
		ctest --preset default -L timing & default=$$!; ctest --preset asan -L timing; asan=$$?; \
		wait $$default && exit $$asan; \
	else \
		ctest --preset default -L timing && ctest --preset asan -L timing; \
	fi

# Unit tests and end-to-end scenarios against the optimised build.
test-default: build-default
	ctest --preset default -j $(CTEST_JOBS) $(CTEST_SELECT)

# The same unit tests and scenarios built with AddressSanitizer and UBSan; any
# report ends the program that made it and fails its test.
asan: build-asan
	ctest --preset asan -j $(CTEST_JOBS) $(CTEST_SELECT)

# Every libFuzzer target for FUZZ_SECONDS, all at once, from its seed corpus.
test-fuzz: build-fuzz
	$(FUZZ_NICE) fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS)

# The unit tests cross-built for aarch64 and run under qemu-user
# (scripts/test-aarch64.sh), so the picture is checked bit for bit on a
# machine without SSE as well; everything goes to build/aarch64.
test-aarch64: deps
	JOBS=$(JOBS) CTEST_JOBS=$(CTEST_JOBS) scripts/test-aarch64.sh

# The build for WebAssembly: its unit tests and demo replays under node, and
# beside them the page in headless Chromium (tests/web/run.sh), which also
# needs the desktop build's demo player.
test-web: build-web build-default
	ctest --preset web -j $(CTEST_JOBS) $(CTEST_SELECT) & units=$$!; \
		tests/web/run.sh; page=$$?; wait $$units && exit $$page

# What is handed on, as the one who gets it meets it (tests/package/package_test.sh):
# make install into a temporary prefix and the programs run from there, the
# validators, make package's .deb, and the two tarballs, the page served from
# a sub-path.
test-package: build-release build-default build-web
	JOBS=$(CTEST_JOBS) tests/package/package_test.sh

bench: build-default
	build/default/gridcaster_bench

format:
	$(CLANG_FORMAT) -i $(FORMATTED)

# Fails, naming the file and line, on a source that `make format` would change.
check-format: deps
	$(CLANG_FORMAT) --dry-run -Werror $(FORMATTED)
