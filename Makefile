# Two commands do all the set-up: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 4)

.PHONY: all play test build bench fuzz clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The game reads its notices from ./strings and writes userdata.txt and
# data.txt into the folder it runs in: here, the top of the checkout.
play: build
	./$(BUILD)/bgz

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The benchmarks, in a Release build of their own (about 15 s).
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBGZ_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target bench_presentation bench_idle bench_typewriter bench_frames
	for b in presentation idle typewriter frames; do build-bench/bench/bench_$$b || exit 1; done

# Every fuzz target at once for FUZZ_SECONDS each, in a clang build of its
# own; the corpora grow in build-fuzz/corpus and stay for the next run.
FUZZ_SECONDS ?= 600
fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DBGZ_FUZZ=ON -DBGZ_TESTS=OFF -DBGZ_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	fuzz/campaign.sh build-fuzz $(FUZZ_SECONDS) build-fuzz/corpus

clean:
	rm -rf $(BUILD)
