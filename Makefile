# Two commands do all the set-up: `make play` and `make test`.
# GNU make (on macOS and the BSDs: gmake).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 4)

.PHONY: all play game test build package bench bench-web fuzz clean web serve

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Everything: the game, the tests and the benchmarks.
build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The game alone.
game: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target bgz

# The game writes userdata.txt and data.txt into the folder it runs in:
# here, the top of the checkout. Ctrl+C, the game's quit key, ends it with
# status 130: that is no failure of make's. The game runs as a job of its
# own (a shell with job control), so that a Ctrl+C at a prompt interrupts
# the game, not make.
play: game
	@sh -c 'set -m 2>/dev/null; "$$0" "$$@"' "$(BUILD)/bgz" $(ARGS); status=$$?; [ $$status -eq 0 ] || [ $$status -eq 130 ] || exit $$status

# The browser tests need the site: it is built first wherever Emscripten
# and npm are installed (elsewhere those tests say why they skip).
test: build $(if $(and $(shell command -v emcc),$(shell command -v npm)),web)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# A .tar.gz and a .deb (Linux) from a Release build of the game alone, in
# build-package/.
package:
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBGZ_TESTS=OFF -DBGZ_BENCH=OFF
	cmake --build build-package -j $(JOBS) --target bgz
	cd build-package && cpack

# The benchmarks, in a Release build of their own (about 15 s).
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBGZ_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target bench_presentation bench_moves bench_console_calls bench_latency bench_idle bench_typewriter bench_frames
	for b in presentation moves console_calls latency idle typewriter frames; do build-bench/bench/bench_$$b || exit 1; done

# A first visit to the site in headless Chromium, on a slow phone, on 3G
# and on a desktop: the time to the login, its bytes and the floor they
# set (about a minute; RUNS=N visits each, default 3).
bench-web: web
	node bench/web/first_visit.mjs $(RUNS)

# Every fuzz target at once for FUZZ_SECONDS each, in a clang build of its
# own; the corpora grow in build-fuzz/corpus and stay for the next run.
FUZZ_SECONDS ?= 600
fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DBGZ_FUZZ=ON -DBGZ_TESTS=OFF -DBGZ_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	fuzz/campaign.sh build-fuzz $(FUZZ_SECONDS) build-fuzz/corpus

# The game in a web page: build-web/site/ holds index.html and all it loads.
# Debian's Emscripten runs on a node that is not Debian's with NODE_PATH.
WEB_BUILD ?= build-web
EM_ENV = NODE_PATH=$${NODE_PATH:+$$NODE_PATH:}/usr/share/nodejs

web/node_modules/.package-lock.json: web/package.json web/package-lock.json
	cd web && npm ci --no-audit --no-fund
	touch $@

$(WEB_BUILD)/CMakeCache.txt:
	$(EM_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DBGZ_TESTS=OFF -DBGZ_BENCH=OFF

# SITE=URL fixes the page's website (kept for later builds; SITE= for the
# default: where the page is served from). Its text goes to cmake as it was
# typed, through the environment: make never expands it (its value is
# taken raw, and no make below this one is handed it) and no shell reads
# it. cmake refuses anything but a plain http(s) address.
ifeq ($(origin SITE),command line)
override SITE := $(value SITE)
export SITE
MAKEOVERRIDES :=
SITE_GIVEN := yes
endif
web: web/node_modules/.package-lock.json $(WEB_BUILD)/CMakeCache.txt
	$(if $(SITE_GIVEN),$(EM_ENV) emcmake cmake -S . -B $(WEB_BUILD) "-DBGZ_SITE=$$SITE")
	$(EM_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the site at http://127.0.0.1:8000 (PORT=... for another port),
# each file compressed as the browser accepts.
serve: web
	node web/tools/serve.mjs $(WEB_BUILD)/site

clean:
	rm -rf $(BUILD) $(WEB_BUILD)
