# Velnor developer entry points. `make run` and `make test` are the two everyday commands.
SHELL := /bin/bash
ROOT := $(abspath .)
JOBS ?= $(shell nproc)
SANITIZE ?=
FLAVOR ?= development
FUZZ_SECONDS ?= 60

ifeq ($(SANITIZE),)
BUILD_DIR ?= build
else
BUILD_DIR ?= build-$(subst $(comma),-,$(SANITIZE))
endif
comma := ,

# ccache keys on paths relative to the checkout, so a fresh clone elsewhere still hits.
export CCACHE_BASEDIR := $(ROOT)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE ?= 10G

CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELNOR_SANITIZE=$(SANITIZE) \
	-DVELNOR_BUILD_FLAVOR=$(FLAVOR) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: deps configure build test run bench fuzz format clean

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	@scripts/install-deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@# A failed test runs once more and its first failure stays in the output, so a rare
	@# environmental failure cannot sink a run while a real fault still fails twice.
	@# die_after_fork=0: the keyring test starts its own D-Bus and keyring daemons with QProcess,
	@# whose child only sets up and execs.
	@if [ "$(SANITIZE)" = "thread" ]; then export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$(ROOT)/tests/sanitizer/tsan.supp"; fi; \
	export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
		LSAN_OPTIONS="suppressions=$(ROOT)/tests/sanitizer/lsan.supp:fast_unwind_on_malloc=0"; \
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1600x1000x24" \
		ctest --output-on-failure -j $(JOBS) --timeout 300 --repeat until-pass:2

run: build
	@scripts/register-url-handler "$(ROOT)/$(BUILD_DIR)/src/workspace/velnor" || true
	$(BUILD_DIR)/src/workspace/velnor

bench: deps
	@[ -f build-release/build.ninja ] || cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS) --target velnor_benchmarks
	@for b in build-release/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

fuzz: deps
	@[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELNOR_FUZZ=ON -DVELNOR_WITH_WORKSPACE=OFF
	cmake --build build-fuzz -j $(JOBS) --target velnor_fuzzers
	@mkdir -p fuzz/findings
	@for f in build-fuzz/fuzz/fuzz_*; do \
		name=$$(basename $$f); corpus=fuzz/corpus/$${name#fuzz_}; mkdir -p build-fuzz/corpus/$$name; \
		echo "== $$name ($(FUZZ_SECONDS)s)"; \
		$$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=fuzz/findings/ -print_final_stats=1 \
			build-fuzz/corpus/$$name $$( [ -d $$corpus ] && echo $$corpus ) 2>&1 | tail -3 || exit 1; \
	done

format:
	@find src tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-* 
