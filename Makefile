# Thin wrapper around CMake. `make run` and `make test` work on a fresh
# Debian 12 machine: they install whatever packages are missing first.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-sanitize fuzz bench clean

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

# The crypto, engine and command-line tests again, built with AddressSanitizer
# and UndefinedBehaviorSanitizer. (The window tests stay out: the toolkit's
# own leaks would bury any report.)
SANITIZE_DIR ?= build-sanitize
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DLUMENKEEP_SANITIZE=ON -DLUMENKEEP_BUILD_UI=OFF -DLUMENKEEP_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp ctest --output-on-failure -j $(JOBS)

# Runs every fuzz target for FUZZ_SECONDS seconds (libFuzzer, clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer). Inputs that find a fault
# land in fuzz/findings/; once fixed, move them to fuzz/regressions/<target>/.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = load_bmp load_png load_plain roundtrip sealed
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DLUMENKEEP_FUZZ=ON -DLUMENKEEP_BUILD_UI=OFF -DLUMENKEEP_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target make_seed_corpus $(addprefix fuzz_,$(FUZZ_TARGETS))
	$(FUZZ_DIR)/fuzz/make_seed_corpus $(FUZZ_DIR)/seeds
	mkdir -p fuzz/findings
	for t in $(FUZZ_TARGETS); do \
	  case $$t in roundtrip|sealed) seeds=$(FUZZ_DIR)/seeds/$$t ;; *) seeds=$(FUZZ_DIR)/seeds/load ;; esac; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t; \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp \
	  $(FUZZ_DIR)/fuzz/fuzz_$$t $(FUZZ_DIR)/corpus/$$t $$seeds fuzz/regressions/$$t \
	    -max_total_time=$(FUZZ_SECONDS) -timeout=10 -malloc_limit_mb=256 -rss_limit_mb=2048 \
	    -artifact_prefix=fuzz/findings/$$t- -print_final_stats=1 || exit 1; \
	done

bench: build
	$(BUILD_DIR)/bench/crypto_bench

clean:
	rm -rf $(BUILD_DIR)
