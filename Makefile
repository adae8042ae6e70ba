# Kelvox: `make run` builds and starts Kelvox, `make test` runs every test.
# Both install what is missing on a Debian machine first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
# qt6-base-dev brings Qt's offscreen platform too, on which the window's
# tests run; the DejaVu fonts are the ones they draw with.
PACKAGES   := cmake ninja-build g++ libgtest-dev qt6-base-dev fonts-dejavu-core verilator zlib1g-dev
# dpkg-shlibdeps, with which CPack computes the Debian package's dependencies.
PACKAGE_PACKAGES := dpkg-dev
# The simulators whose dumps the tests load, and the tools that check the
# desktop entry, the VCD type, the man page and the Debian package; GTKWave's
# vcd2fst and fst2vcd, which make and decode the FST files of the tests.
TEST_PACKAGES := iverilog verilator ghdl $(PACKAGE_PACKAGES) desktop-file-utils shared-mime-info \
                 libglib2.0-bin groff-base file gzip gtkwave
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
EXAMPLE    := examples/example.vcd
# The example's first sight: its signal list, a range where the values
# can be read, and two cursors.
EXAMPLE_ARGS := $(EXAMPLE) examples/example.sig --from 0 --to 150 --cursor 45 --cursor 95
# The test programs that also run under AddressSanitizer and UBSan.
ASAN_TESTS := kelvox_kernel_tests kelvox_fault_tests kelvox_viewer_model_tests kelvox_viewer_tests
# The tests of loads on several threads (and of the FST reader and export, with a
# decoding process and a thread of their own), which also run under ThreadSanitizer.
TSAN_FILTER := VcdParallel*:VcdLoadProgress*:Fst*
# The searches of the design's signals, on threads of their own.
TSAN_VIEWER_FILTER := SignalSearch*

.PHONY: run test fuzz-build test-tsan deps test-deps install-missing check-includes build build-asan build-tsan bench package clean

deps:
	@$(MAKE) --no-print-directory install-missing WANTED="$(PACKAGES)"

test-deps:
	@$(MAKE) --no-print-directory install-missing WANTED="$(PACKAGES) $(TEST_PACKAGES)"

install-missing:
	@missing=""; \
	for p in $(WANTED); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVOX_SANITIZE=ON -DKELVOX_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target $(ASAN_TESTS)

build-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVOX_TSAN=ON -DKELVOX_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target kelvox_kernel_tests kelvox_viewer_model_tests

# The window; where no display is available the program says so and runs
# its terminal front-end instead.
run: build
	./$(BUILD)/app/kelvox $(if $(FILE),$(FILE),$(if $(wildcard $(EXAMPLE)),$(EXAMPLE_ARGS)))

# The include order of the layers (CONTRIBUTING.md), before anything is built.
check-includes:
	sh tools/check_includes.sh

# Every fuzz target (tests/fuzz/NAME_fuzz.cpp) is built once, not run,
# where clang is installed, so that a harness cannot rot unnoticed.
FUZZ_TARGETS := $(patsubst tests/fuzz/%_fuzz.cpp,%,$(wildcard tests/fuzz/*_fuzz.cpp))
fuzz-build:
	@if command -v clang++ >/dev/null 2>&1; then \
	  for t in $(FUZZ_TARGETS); do \
	    echo "fuzz target $$t"; FUZZ_TARGET=$$t FUZZ_BUILD_JOBS=$(JOBS) sh tests/fuzz/build_and_run.sh build || exit 1; \
	  done; \
	else echo "clang++ is not installed: the fuzz targets are not built"; fi

test: test-deps check-includes build build-asan fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	for t in $(ASAN_TESTS); do \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen $(ASAN_BUILD)/tests/$$t --gtest_brief=1 || exit 1; \
	done

# The loads on several threads under ThreadSanitizer: a third full build,
# kept out of `make test` so that it stays quick on two cores. setarch -R
# turns off the address randomisation that some kernels' layouts need for
# ThreadSanitizer to start.
test-tsan: build-tsan
	TSAN_OPTIONS=halt_on_error=1 setarch $$(uname -m) -R $(TSAN_BUILD)/tests/kelvox_kernel_tests --gtest_brief=1 --gtest_filter='$(TSAN_FILTER)'
	TSAN_OPTIONS=halt_on_error=1 setarch $$(uname -m) -R $(TSAN_BUILD)/tests/kelvox_viewer_model_tests --gtest_brief=1 --gtest_filter='$(TSAN_VIEWER_FILTER)'

# The Debian package: $(BUILD)/kelvox_VERSION_ARCH.deb
package: build
	@$(MAKE) --no-print-directory install-missing WANTED="$(PACKAGE_PACKAGES)"
	cd $(BUILD) && cpack -G DEB

bench: build
	@echo "see README.md, section Benchmarks"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
