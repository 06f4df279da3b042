# Halvane Simulator (varnex) — entry points. See README.md.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN  := -G Ninja

.PHONY: all deps configure build test run sanitize bench fuzz clean

all: build

deps:
	@scripts/install-deps

# Configured on every run (cheap), so an existing build folder always gets
# the desktop program: an option given only once would be lost.
configure:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVARNEX_GUI=ON

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# Every test of the default build through CTest (the desktop's tests run on
# Qt's offscreen platform: no display needed).
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The first run: with a display (DISPLAY or WAYLAND_DISPLAY) the desktop on
# the virtual controller (varnex --demo: no device needed, a logging run
# takes about a minute); without one the whole tuning job on the virtual
# controller (about a minute of wall time) into a folder of its own under
# runs/.
RUN_STAMP := $(shell date +%Y%m%d-%H%M%S)
RUN_DIR   ?= $(CURDIR)/runs/tune-$(RUN_STAMP)
run: build
	@if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "make run: the desktop on the virtual controller ($(BUILD)/ui/app/varnex --demo)"; \
	  exec $(BUILD)/ui/app/varnex --demo; \
	fi; \
	echo "make run: no display (DISPLAY, WAYLAND_DISPLAY): the tuning job on the virtual controller"; \
	$(BUILD)/cli/varnex-cli tune --virtual --dir "$(RUN_DIR)" --prefix Oven || exit $$?; \
	echo "make run: the project is $(RUN_DIR)/Oven.tcs, the chart $(RUN_DIR)/Oven_chart.svg"

# Core libraries and their tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer (no GUI targets).
sanitize: deps
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DVARNEX_SANITIZE=address,undefined -DVARNEX_GUI=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Every benchmark program, built with the release flags, then one summary
# table of all results (scripts/bench-summary reads their JSON output).
BENCH_BUILD ?= build-bench
bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVARNEX_BENCH=ON -DVARNEX_TESTS=OFF \
	  -DVARNEX_GUI=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@rm -rf $(BENCH_BUILD)/results; mkdir -p $(BENCH_BUILD)/results; \
	for b in $$(find $(BENCH_BUILD)/bench -maxdepth 2 -type f -name '*_bench' -perm -u+x | sort); do \
	  echo "== $$b"; $$b --benchmark_min_time=0.5 --benchmark_out_format=json \
	    --benchmark_out=$(BENCH_BUILD)/results/$$(basename $$b).json || exit 1; done; \
	scripts/bench-summary $(BENCH_BUILD)/results/*.json

# Every libFuzzer target of fuzz/<name>.cmake, built with clang, each run for
# FUZZ_SECONDS on a copy of its seed corpus fuzz/corpus/<name>/; a crash, a
# sanitizer report or a leak fails the target.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVARNEX_FUZZ=ON -DVARNEX_TESTS=OFF -DVARNEX_GUI=OFF
	@targets=""; for f in fuzz/*.cmake; do [ -e "$$f" ] && targets="$$targets $$(basename $$f .cmake)"; done; \
	if [ -z "$$targets" ]; then echo "fuzz: no targets"; exit 0; fi; \
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $$targets || exit 1; \
	for n in $$targets; do \
	  work=$(FUZZ_BUILD)/corpus/$$n; rm -rf $$work; mkdir -p $$work; \
	  if [ -d fuzz/corpus/$$n ]; then cp -R fuzz/corpus/$$n/. $$work/; fi; \
	  echo "== $$n ($(FUZZ_SECONDS) s)"; \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
	    $(FUZZ_BUILD)/fuzz/$$n -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/$$n- $$work || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
