# SPDX-License-Identifier: MIT
# The two commands of the README: `make run` and `make test`. Each installs what is
# missing, configures, builds, then starts Spots or runs every test. Each build folder
# is a preset of CMakePresets.json.
JOBS ?= $(shell nproc)
# CMake's presets need 3.25: an older CMake is told so in one line first.
PRESET := scripts/check-cmake.sh && cmake --preset
# CI treats warnings as errors.
WERROR := -DSPOTS_WERROR=$(if $(CI),ON,OFF)

.PHONY: run test sanitize fuzz bench package release-check install install-build uninstall dist build \
  deps-build deps-test deps-bench deps-package screenshot clean

# Only the program: what the tests need is not needed to run it.
run: deps-build
	$(PRESET) run $(WERROR)
	cmake --build build -j $(JOBS) --target spots
	./build/spots

# Both halves run and report, whichever fails; the run fails if either did.
test: deps-test build
	@status=0; \
	(cd build && ctest --output-on-failure -j $(JOBS)) || status=1; \
	$(MAKE) --no-print-directory sanitize || status=1; \
	[ $$status -eq 0 ] || echo "make test: a half failed (see above)" >&2; \
	exit $$status

# Every test again, built with the address (and leak) and undefined-behaviour sanitizers.
sanitize: deps-test
	$(PRESET) sanitize $(WERROR)
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# The event storm under libFuzzer for FUZZ_SECONDS; what it finds lands in build-fuzz/.
FUZZ_SECONDS ?= 60
fuzz: deps-test
	scripts/install-deps.sh fuzz
	$(PRESET) fuzz
	cmake --build build-fuzz -j $(JOBS) --target fuzz_storm
	mkdir -p build-fuzz/corpus
	cd build-fuzz && ./tests/storm/fuzz_storm -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -rss_limit_mb=4096 corpus

# A release build of its own; the table on the console, the raw results in build/bench.json.
# Fails when a goal is missed.
bench: deps-bench
	$(PRESET) release $(WERROR)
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

deps-package:
	scripts/install-deps.sh package

build:
	$(PRESET) default $(WERROR)
	cmake --build build -j $(JOBS)

# A Debian package of a release build, in build/: every object built with the flags Debian's
# own packages get (scripts/package-flags.sh: hardening, no build paths), stripped, its files
# dated by the last commit.
package: deps-package
	$(PRESET) package $(WERROR) -DCMAKE_C_FLAGS="$$(scripts/package-flags.sh c)" \
	  -DCMAKE_CXX_FLAGS="$$(scripts/package-flags.sh cxx)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(scripts/package-flags.sh ld)"
	cmake --build build-package -j $(JOBS)
	mkdir -p build
	cd build-package && SOURCE_DATE_EPOCH=$$(git log -1 --format=%ct 2>/dev/null || echo 0) \
	  cpack -B $(CURDIR)/build
	rm -rf build/_CPack_Packages

# The package checked as a release: lintian finds nothing, and two builds from clones in two
# folders are equal byte for byte. Not part of `make test`.
release-check: deps-package
	scripts/install-deps.sh release
	scripts/release-check.sh

# Installs under PREFIX (within DESTDIR, for staging); uninstall removes everything the
# installs there put since the last uninstall. Under sudo the clone is built as its owner.
PREFIX ?= /usr/local
install: deps-build
	scripts/as-owner.sh $(MAKE) --no-print-directory install-build
	scripts/install.sh install build "$(PREFIX)"

# What install puts in place, configured and built.
install-build:
	$(PRESET) run $(WERROR)
	cmake --build build -j $(JOBS) --target spots

uninstall:
	scripts/install.sh uninstall "$(PREFIX)"

# The tracked sources of the last commit, as build/spots-VERSION.tar.gz.
dist:
	mkdir -p build
	version=$$(sed -n 's/^project(spots VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt); \
	  git archive --format=tar.gz --prefix=spots-$$version/ -o build/spots-$$version.tar.gz HEAD

# The README's picture, taken in a private X server.
screenshot: deps-test build
	./build/tests/support/screenshot ./build/spots docs/screenshot.png

# Every build folder the presets make.
clean:
	rm -rf build build-sanitize build-fuzz build-release build-package
