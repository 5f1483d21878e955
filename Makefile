# Entry points: `make run` plays the game, `make test` builds it and runs every
# test. Each target first installs what is missing (scripts/install-deps.sh
# returns at once when everything is there), then configures and builds
# through the CMake presets, which only redo what changed.

JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
CLANG_FORMAT ?= clang-format-14

# The passes of `make test`, in this order; each one is a target below.
TEST_PASSES := test-default asan test-fuzz test-aarch64
# Seconds each fuzz target runs in `make test`.
FUZZ_SECONDS ?= 25

# The passes run one after the other; the builds use all cores themselves.
.NOTPARALLEL:
.PHONY: run test bench format asan deps build-default build-asan build-fuzz $(TEST_PASSES)

deps:
	@scripts/install-deps.sh

build-default: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

build-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# The game finds its assets relative to the working directory: the repository root.
run: build-default
	./build/default/gridcaster

test: $(TEST_PASSES)

# Unit tests and end-to-end scenarios against the optimised build.
test-default: build-default
	ctest --preset default -j $(JOBS)

# The same unit tests and scenarios built with AddressSanitizer and UBSan; any
# report ends the program that made it and fails its test.
asan: build-asan
	ctest --preset asan -j $(JOBS)

# Every libFuzzer target for FUZZ_SECONDS, all at once, from its seed corpus.
test-fuzz: build-fuzz
	fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS)

# The unit tests cross-built for aarch64 and run under qemu-user
# (scripts/test-aarch64.sh), so the picture is checked bit for bit on a
# machine without SSE as well; everything goes to build/aarch64.
test-aarch64: deps
	JOBS=$(JOBS) scripts/test-aarch64.sh

bench: build-default
	build/default/gridcaster_bench

format:
	find $(wildcard src tests bench fuzz) \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -r $(CLANG_FORMAT) -i
