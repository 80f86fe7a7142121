# The two commands of the README: `make run` and `make test`. Each installs what is
# missing, configures, builds, then starts Spots or runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
# CI treats warnings as errors.
WERROR := $(if $(CI),ON,OFF)

.PHONY: run test sanitize fuzz bench package build configure deps-build deps-test deps-bench screenshot clean

# Only the program: what the tests need is not needed to run it.
run: deps-build
	cmake -S . -B $(BUILD) -DSPOTS_TESTS=OFF -DSPOTS_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS) --target spots
	./$(BUILD)/spots

test: deps-test build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize

# Every test again, built with the address (and leak) and undefined-behaviour sanitizers.
sanitize: deps-test
	cmake -S . -B $(BUILD)-sanitize -DSPOTS_SANITIZE=ON -DSPOTS_WERROR=$(WERROR)
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS)

# The event storm under libFuzzer for FUZZ_SECONDS; what it finds lands in build-fuzz/.
FUZZ_SECONDS ?= 60
fuzz: deps-test
	scripts/install-deps.sh fuzz
	CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DSPOTS_FUZZ=ON -DSPOTS_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_storm
	mkdir -p $(BUILD)-fuzz/corpus
	cd $(BUILD)-fuzz && ./tests/storm/fuzz_storm -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -rss_limit_mb=4096 corpus

# A release build of its own; the table on the console, the raw results in build/bench.json.
bench: deps-bench
	cmake -S . -B $(BUILD)-release -DCMAKE_BUILD_TYPE=Release -DSPOTS_TESTS=OFF -DSPOTS_BENCH=ON \
	  -DSPOTS_WERROR=$(WERROR)
	cmake --build $(BUILD)-release -j $(JOBS)
	mkdir -p $(BUILD)
	./$(BUILD)-release/bench/spots_bench --benchmark_out=$(BUILD)/bench.json \
	  --benchmark_out_format=json

deps-bench:
	scripts/install-deps.sh bench

deps-build:
	scripts/install-deps.sh build

deps-test:
	scripts/install-deps.sh test

configure:
	cmake -S . -B $(BUILD) -DSPOTS_TESTS=ON -DSPOTS_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A Debian package of Spots in build/.
package: deps-test build
	cd $(BUILD) && cpack

# The README's picture, taken in a private X server.
screenshot: deps-test build
	./$(BUILD)/tests/support/screenshot ./$(BUILD)/spots docs/screenshot.png

clean:
	rm -rf $(BUILD)
