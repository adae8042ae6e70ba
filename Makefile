# Kelvox: `make run` builds and starts Kelvox, `make test` runs every test.
# Both install what is missing on a Debian machine first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PACKAGES   := cmake ninja-build g++ libgtest-dev
# The simulators whose dumps the tests load.
TEST_PACKAGES := iverilog verilator ghdl
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
EXAMPLE    := examples/example.vcd

.PHONY: run test deps test-deps install-missing check-includes build build-asan bench clean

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
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target kelvox_kernel_tests

run: build
	./$(BUILD)/app/kelvox --console $(if $(FILE),$(FILE),$(wildcard $(EXAMPLE)))

# The include order of the layers (CONTRIBUTING.md), before anything is built.
check-includes:
	sh tools/check_includes.sh

test: test-deps check-includes build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 $(ASAN_BUILD)/tests/kelvox_kernel_tests --gtest_brief=1

bench: build
	@echo "see README.md, section Benchmarks"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
