# The two commands of a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
# The same program and tests built for 32-bit x86, run under qemu-i386.
I386_BUILD_DIR ?= build-i386
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean i386-deps i386-configure i386-build i386-test

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Says at once when there is no display to start on; then builds the program
# alone, not its tests and benchmarks.
run:
	@if [ -z "$$DISPLAY" ]; then \
	  echo "make run: no X display (DISPLAY is not set); start it from an X session, or under Xvfb" >&2; \
	  exit 1; \
	fi
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target kalvero
	@$(BUILD_DIR)/kalvero

# The native suite first, then the 32-bit one. The i386 packages are in place
# before the native suite runs: its emulated-PC test boots an i386 kernel
# from Debian's i386 package lists.
test: i386-deps build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory i386-test

i386-deps: deps
	@bash scripts/install-i386.sh

# Benchmarks are left out of the 32-bit build: it only has to show that the
# program and its tests work there.
i386-configure: i386-deps
	@cmake -S . -B $(I386_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i386-toolchain.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null

i386-build: i386-configure
	@cmake --build $(I386_BUILD_DIR) -j $(JOBS)

i386-test: i386-build
	@cd $(I386_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(I386_BUILD_DIR)
