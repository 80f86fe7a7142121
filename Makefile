# The two commands of the README: `make run` and `make test`. Each installs what is
# missing, configures, builds, then starts Spots or runs every test. Each build folder
# is a preset of CMakePresets.json.
JOBS ?= $(shell nproc)
# CI treats warnings as errors.
WERROR := -DSPOTS_WERROR=$(if $(CI),ON,OFF)

.PHONY: run test sanitize fuzz bench package build deps-build deps-test deps-bench screenshot clean

# Only the program: what the tests need is not needed to run it.
run: deps-build
	cmake --preset run $(WERROR)
	cmake --build build -j $(JOBS) --target spots
	./build/spots

test: deps-test build
	cd build && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize

# Every test again, built with the address (and leak) and undefined-behaviour sanitizers.
sanitize: deps-test
	cmake --preset sanitize $(WERROR)
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# The event storm under libFuzzer for FUZZ_SECONDS; what it finds lands in build-fuzz/.
FUZZ_SECONDS ?= 60
fuzz: deps-test
	scripts/install-deps.sh fuzz
	cmake --preset fuzz
	cmake --build build-fuzz -j $(JOBS) --target fuzz_storm
	mkdir -p build-fuzz/corpus
	cd build-fuzz && ./tests/storm/fuzz_storm -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -rss_limit_mb=4096 corpus

# A release build of its own; the table on the console, the raw results in build/bench.json.
# Fails when a goal is missed.
bench: deps-bench
	cmake --preset release $(WERROR)
	cmake --build build-release -j $(JOBS)
	mkdir -p build
	./build-release/bench/spots_bench --benchmark_out=build/bench.json \
	  --benchmark_out_format=json

deps-bench:
	scripts/install-deps.sh bench

deps-build:
	scripts/install-deps.sh build

deps-test:
	scripts/install-deps.sh test

build:
	cmake --preset default $(WERROR)
	cmake --build build -j $(JOBS)

# A Debian package of Spots in build/.
package: deps-test build
	cd build && cpack

# The README's picture, taken in a private X server.
screenshot: deps-test build
	./build/tests/support/screenshot ./build/spots docs/screenshot.png

# Every build folder the presets make.
clean:
	rm -rf build build-sanitize build-fuzz build-release
