# Halvane Simulator (varnex) — entry points. See README.md.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN  := -G Ninja

.PHONY: all deps configure build test run sanitize bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# Every test of the default build through CTest.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The main job.
run: build
	$(BUILD)/cli/varnex-cli --help

# Core libraries and their tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer (no GUI targets).
sanitize: deps
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DVARNEX_SANITIZE=address,undefined -DVARNEX_GUI=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Every benchmark program, built with the release flags.
BENCH_BUILD ?= build-bench
bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVARNEX_BENCH=ON -DVARNEX_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $$(find $(BENCH_BUILD)/bench -maxdepth 2 -type f -name '*_bench' -perm -u+x | sort); do \
	  echo "== $$b"; $$b --benchmark_min_time=0.5 || exit 1; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD)
