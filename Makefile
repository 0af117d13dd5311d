JOBS ?= $(shell nproc)
E2E_SCREEN := -screen 0 1920x1080x24 -noreset

.PHONY: deps native-deps test e2e bench bench-ui bench-ui-switch bench-trees release app run fuzz fuzz-build clean

deps:
	./scripts/install-deps

native-deps:
	./scripts/install-deps --no-front-end

# The back end's tests (sanitizers on), the front end's unit tests, then the end-to-end suite
# on the release build (the sanitizers and the web engine's libraries do not mix).
test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-build
	cd ui && npm test
	$(MAKE) --no-print-directory e2e

# Every target that starts the program under a virtual display does it in a temporary directory
# `$$tmp` of the run's own (data, cache and temporary files there), with the WIO server, the
# default station and the web site (which the page's update check asks) on loopback.
OWN_RUN_DIRS = tmp=$$(mktemp -d) && mkdir -p "$$tmp/data" "$$tmp/cache" "$$tmp/tmp"
LOOPBACK_PROGRAM = XDG_DATA_HOME="$$tmp/data" XDG_CACHE_HOME="$$tmp/cache" TMPDIR="$$tmp/tmp" \
	VELMORA_WIO_LISTEN="127.0.0.1:0" VELMORA_DEFAULT_STATION_HOST="127.0.0.1" VELMORA_WEB_SITE_URL="https://127.0.0.1:9" \
	VELMORA_BINARY="$(CURDIR)/build/release/velmora" VELMORA_X11_WINDOW="$(CURDIR)/build/release/velmora_x11_window"

# Each end-to-end suite starts the program and its web process: at most one suite for every two
# processors, and no more than JOBS, so that a small machine runs what it starts.
E2E_JOBS ?= $(shell n=$$(( $$(nproc) / 2 )); j=$$(( $(or $(JOBS),1) + 0 )); [ $$j -lt $$n ] && n=$$j; [ $$n -lt 1 ] && n=1; echo $$n)

# One virtual display for the driver and every application it starts. E2E_TESTS picks suites
# (make e2e E2E_TESTS=tests/e2e/keys.test.mjs).
E2E_TESTS ?= tests/e2e/*.test.mjs
e2e: app
	cmake --build --preset release -j $(JOBS) --target velmora_x11_window velmora_voice_fixture velmora_bench_layouts
	$(OWN_RUN_DIRS) && $(LOOPBACK_PROGRAM) \
	VELMORA_VOICE_FIXTURE="$(CURDIR)/build/release/velmora_voice_fixture" \
	VELMORA_BENCH_LAYOUTS="$(CURDIR)/build/release/velmora_bench_layouts" \
	xvfb-run -a -s "$(E2E_SCREEN)" sh -c 'node --test --test-concurrency=$(E2E_JOBS) --test-reporter=spec $(E2E_TESTS)'; \
	rc=$$?; rm -rf "$$tmp"; exit $$rc

# Everything in the release build; `app` and `bench` build only the program they run.
release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

app: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target velmora

run: app
	./build/release/velmora

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target velmora_bench
	./build/release/velmora_bench

# The window on generated layouts of 100, 1,000 and 5,000 tracks (BENCH_UI_TRACKS to choose),
# under a virtual display, beside a plain three.js page.
BENCH_UI_TRACKS ?= 100,1000,5000
bench-ui: app
	cmake --build --preset release -j $(JOBS) --target velmora_x11_window velmora_bench_layouts
	$(OWN_RUN_DIRS) && $(LOOPBACK_PROGRAM) BENCH_UI_TRACKS="$(BENCH_UI_TRACKS)" \
	VELMORA_BENCH_LAYOUTS="$(CURDIR)/build/release/velmora_bench_layouts" \
	xvfb-run -a -s "$(E2E_SCREEN)" node bench/ui/bench-ui.mjs; \
	rc=$$?; rm -rf "$$tmp"; exit $$rc

# A large generated layout, then an 18-track one, in the window under Xvfb: the web process's
# memory after each (BENCH_UI_SWITCH_TRACKS for the large one's size; 5,000 tracks do not open within
# its ten minutes on a shared machine today).
BENCH_UI_SWITCH_TRACKS ?= 2000
bench-ui-switch: app
	cmake --build --preset release -j $(JOBS) --target velmora_x11_window velmora_bench_layouts
	$(OWN_RUN_DIRS) && $(LOOPBACK_PROGRAM) BENCH_UI_SWITCH_TRACKS="$(BENCH_UI_SWITCH_TRACKS)" \
	VELMORA_BENCH_LAYOUTS="$(CURDIR)/build/release/velmora_bench_layouts" \
	xvfb-run -a -s "$(E2E_SCREEN)" node bench/ui/project-switch.mjs; \
	rc=$$?; rm -rf "$$tmp"; exit $$rc

# A forest of 20,000 trees drawn in the window under Xvfb: the frame time against 33 ms.
bench-trees: app
	cmake --build --preset release -j $(JOBS) --target velmora_x11_window
	$(OWN_RUN_DIRS) && $(LOOPBACK_PROGRAM) \
	xvfb-run -a -s "$(E2E_SCREEN)" node bench/ui/trees-frame.mjs; \
	rc=$$?; rm -rf "$$tmp"; exit $$rc

# libFuzzer runs of each target in tests/fuzz, FUZZ_SECONDS each. New inputs go to
# build/fuzz/corpus/TARGET, an input that fails to build/fuzz/TARGET-crash-*; copied into
# tests/fuzz/seeds/TARGET it is replayed by `make test` from then on. The targets that read
# whole projects get the document's member names and variant words besides the JSON tokens;
# the readers of station input start from their seeds alone.
# Every tests/fuzz/NAME_fuzz.cpp is a target. `make test` builds them without running them
# (fuzz-build), so that the fuzz build cannot rot unseen.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := $(sort $(patsubst tests/fuzz/%_fuzz.cpp,%,$(wildcard tests/fuzz/*_fuzz.cpp)))
fuzz: fuzz-build
	set -e; for target in $(FUZZ_TARGETS); do \
		mkdir -p build/fuzz/corpus/$$target; \
		case $$target in json_reader) dict=-dict=tests/fuzz/json.dict;; project_*) dict=-dict=tests/fuzz/project.dict;; *) dict=;; esac; \
		./build/fuzz/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=16384 -timeout=10 \
			$$dict -artifact_prefix=build/fuzz/$$target- \
			build/fuzz/corpus/$$target tests/fuzz/seeds/$$target; \
	done

fuzz-build: native-deps
	cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/fuzz -j $(JOBS)

clean:
	rm -rf build
