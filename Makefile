# Thin wrapper around CMake. `make run` and `make test` work on a fresh
# Debian 12 machine: they install whatever packages are missing first.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/ui/lumenkeep

# One virtual display for the whole run; window tests take turns on it.
test: build
	cd $(BUILD_DIR) && ../tests/with_display.sh ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/crypto_bench

clean:
	rm -rf $(BUILD_DIR)
