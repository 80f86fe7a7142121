# The two commands of the README: `make run` and `make test`. Each installs what is
# missing, configures, builds, then starts Spots or runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
# CI treats warnings as errors.
WERROR := $(if $(CI),ON,OFF)

.PHONY: run test bench package build configure deps-build deps-test deps-bench screenshot clean

run: deps-build build
	./$(BUILD)/spots

test: deps-test build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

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
	cmake -S . -B $(BUILD) -DSPOTS_WERROR=$(WERROR)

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
