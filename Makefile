# The two commands of the README: `make run` and `make test`. Each installs what is
# missing, configures, builds, then starts Spots or runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
# CI treats warnings as errors.
WERROR := $(if $(CI),ON,OFF)

.PHONY: run test build configure deps-build deps-test screenshot clean

run: deps-build build
	./$(BUILD)/spots

test: deps-test build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

deps-build:
	scripts/install-deps.sh build

deps-test:
	scripts/install-deps.sh test

configure:
	cmake -S . -B $(BUILD) -DSPOTS_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The README's picture, taken in a private X server.
screenshot: deps-test build
	./$(BUILD)/tests/screenshot ./$(BUILD)/spots docs/screenshot.png

clean:
	rm -rf $(BUILD)
