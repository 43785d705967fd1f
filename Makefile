# Two commands for a fresh Debian 12 machine (as root, or with sudo):
#   make run   installs what is missing, builds, and starts Kovantis from ~/Kovantis
#   make test  installs what is missing, builds, and runs every test
BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
APP_HOME ?= $(HOME)/Kovantis
JOBS ?= $(shell nproc)

# make check  the daily loop: format, layers, build, unit and headless tests
.PHONY: run test check deps configure build package asan-test release-build format-check fuzz demo clean layers windows windows-test

deps:
	@bash tools/install_deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVANTIS_WERROR=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program keeps its files beside itself, so it runs from a folder of its own
# that no rebuild or clean touches; only the executable there is replaced.
# Only the program (and what it is made of) is built: no test, no benchmark.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target kovantis
	mkdir -p "$(APP_HOME)"
	install -m 755 $(BUILD)/kovantis "$(APP_HOME)/kovantis"
	cd "$(APP_HOME)" && ./kovantis

# The Debian package, build/kovantis_<version>_<arch>.deb: apt install ./build/kovantis_*.deb
package: build
	cmake --build $(BUILD) --target package

FUZZ_SECONDS ?= 15

# The daily loop: the format and layer checks, the program and the test
# programs, and every test that needs no display, no package, no Wine and no
# sanitizer.
# `make test` stays the whole CI.
check: format-check layers
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVANTIS_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS) --target kovantis unit_tests headless_tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -E '^(gui|package)\.'

# The GUI tests drive real windows under Xvfb on a loaded machine: a test that
# fails runs once more, and fails the build if it fails again.
test: format-check layers build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2
	$(MAKE) windows-test
	$(MAKE) asan-test
	$(MAKE) release-build
	$(MAKE) fuzz

# The Windows program, cross-built with mingw-w64: build-win64/kovantis.exe and
# build-win64/kovantis-win64.zip. The host build generates its tables, images
# and resource script.
WIN_BUILD ?= build-win64
windows: build
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DKOVANTIS_WERROR=ON -DKOVANTIS_HOST_BUILD=$(abspath $(BUILD))
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The Windows program under Wine, driven by the test driver (tests/wine).
windows-test: windows
	bash tests/wine/run_wine_tests.sh $(WIN_BUILD)

# Every source file as .clang-format lays it out.
format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The include graph between the top-level folders; fails on an include from a
# layer above.
layers:
	bash tools/check_layers.sh

# What a packager builds (-O3), with warnings as errors as in our own builds.
release-build: deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DKOVANTIS_WERROR=ON
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

# Short fuzzing rounds of every parser of outside input; FUZZ_SECONDS=600 for a long run.
fuzz: deps
	bash tools/run_fuzzers.sh $(FUZZ_SECONDS)

# The unit and headless suites again under AddressSanitizer, UBSan and LeakSanitizer.
# The sanitizer runtime of GCC 12 guesses the bounds of a dlopen'ed library's
# (libcurl's) thread-local block from a header glibc stopped writing in 2.25;
# where the heap happens to line up, LeakSanitizer scans a wild range at exit
# and dies ("Tracer caught signal 11"). Those blocks are not tracked; GCC 14
# no longer guesses.
asan-test: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKOVANTIS_SANITIZE=ON -DKOVANTIS_GUI=OFF -DKOVANTIS_BENCH=OFF \
	  -DKOVANTIS_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# A whole run without the internet: the fake engine and a demo copy in build/demo.
demo: build
	bash tools/demo.sh $(BUILD)/kovantis

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(WIN_BUILD) build-fuzz
