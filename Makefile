# Entry points: make run · make test · make bench   (SAN=1 builds with sanitizers)
#                make fuzz FUZZ_SECONDS=60  (libFuzzer harnesses, not part of make test; docs/fuzzing.md)
SAN ?= 0
ifeq ($(SAN),1)
BUILD ?= build-san
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DQUORREL_SANITIZE=ON
else
BUILD ?= build
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORREL_SANITIZE=OFF
endif
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps build test run bench fuzz clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	$(BUILD)/bin/quorrel demo --render $(BUILD)/demo-screens

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done
	@echo "== $(BUILD)/bench/bench_render with 4 rasteriser threads"
	@LP_NUM_THREADS=4 $(BUILD)/bench/bench_render --benchmark_filter="Frame_|Over" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

fuzz: deps
	FUZZ_JOBS=$${FUZZ_JOBS:-4} scripts/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-san build-fuzz
