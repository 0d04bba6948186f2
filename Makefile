# The two commands of the README: `make run` and `make test`.
BUILD    ?= build
ASAN     ?= build-asan
TSAN     ?= build-tsan
RELEASE  ?= build-release
FUZZ_BUILD ?= build-fuzz
JOBS     ?= $(shell nproc)
DATA     ?= $(GRAVLIN_DATA)
GAME     ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)

.PHONY: all deps configure build run test soak asan tsan release fuzz clean

all: build

deps:
	@scripts/install-deps

# GRAVLIN_EMULATE_AVX512: the render tests also run the AVX-512 loops over
# portable intrinsics, so that every machine checks them.
$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAVLIN_EMULATE_AVX512=ON

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts the game; without DATA (or $$GRAVLIN_DATA) on a generated folder of
# both games (the first page chooses), or of one with GAME=1 or GAME=2.
run: build
	BUILD="$(BUILD)" DEMO="$(BUILD)/demo-game" DATA="$(strip $(DATA))" GAME="$(strip $(GAME))" \
	  scripts/run $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Outside CI: each game's menu, loading screen and race cycle SOAK_CYCLES
# times (default 1000); prints the first and the last memory held of each.
soak: build
	BUILD=$(BUILD) scripts/soak

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	cmake -S . -B $(ASAN) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DGRAVLIN_SANITIZE=ON -DGRAVLIN_BENCH=OFF \
	  -DGRAVLIN_EMULATE_AVX512=ON
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) --timeout 1200

# The threaded tests under ThreadSanitizer.
tsan: deps
	cmake -S . -B $(TSAN) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DGRAVLIN_TSAN=ON -DGRAVLIN_BENCH=OFF
	cmake --build $(TSAN) -j $(JOBS)
	cd $(TSAN) && ctest --output-on-failure -j $(JOBS) --timeout 1200 $(TSAN_TESTS)

# The plain optimised build a packager makes (the build alone), warnings as errors.
release: deps
	cmake -S . -B $(RELEASE) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS)

# Every file reader under libFuzzer for FUZZ_SECONDS (default 60) each:
# tests/fuzz/README.md.
fuzz: deps
	FUZZ_BUILD=$(FUZZ_BUILD) scripts/fuzz

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN) $(RELEASE) $(FUZZ_BUILD)
