# Two commands do all the set-up: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 4)

.PHONY: all play test build bench clean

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
	cmake --build build-bench -j $(JOBS) --target bench_presentation bench_moves bench_latency bench_idle bench_typewriter bench_frames
	for b in presentation moves latency idle typewriter frames; do build-bench/bench/bench_$$b || exit 1; done

clean:
	rm -rf $(BUILD)
