# Velnor developer entry points. `make run` and `make test` are the two everyday commands.
SHELL := /bin/bash
ROOT := $(abspath .)
JOBS ?= $(shell nproc)
SANITIZE ?=
# The flavour `make run` builds and starts: internalQA (the fixture workspace, no backend needed)
# or production (the gates). Each has a build folder of its own, so `make test` keeps `build`.
FLAVOR ?= internalQA
TEST_FLAVOR ?= development
FUZZ_SECONDS ?= 60
FUZZERS ?= build-fuzz/fuzz/fuzz_*
# An input that takes longer than this is reported as a hang. The slowest honest seed takes well
# under a second in the sanitized fuzz build.
FUZZ_TIMEOUT ?= 10
# The fuzz build stops at UBSan's first report as at ASan's (-fno-sanitize-recover), so a finding
# fails the run and keeps its input; halt_on_error says the same for a build folder configured
# before that flag, and the stack trace names the faulting frames.
FUZZ_ENV := UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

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

# The display tests share a pool of this many X servers, one test on each at a time.
TEST_DISPLAYS ?= 4

CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELNOR_SANITIZE=$(SANITIZE) \
	-DVELNOR_BUILD_FLAVOR=$(TEST_FLAVOR) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
	-DVELNOR_TEST_DISPLAY_POOL=ON

RUN_DIR_internalQA := build-qa
RUN_DIR_production := build-production
RUN_DIR_development := build-development
RUN_DIR := $(or $(RUN_DIR_$(FLAVOR)),$(error FLAVOR must be internalQA, production or development))
RUN_CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELNOR_BUILD_FLAVOR=$(FLAVOR) \
	-DVELNOR_WITH_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: deps configure build test run screens bench fuzz fuzz-build fuzz-replay format clean

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	@scripts/install-deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@# No failed test runs again: a flaky test is a fault to fix, not to hide. Qt tests run
	@# offscreen; those that load views take one display of the pool each (tests/CMakeLists.txt).
	@# die_after_fork=0: the keyring test starts its own D-Bus and keyring daemons with QProcess,
	@# whose child only sets up and execs.
	@# Under ASan the views draw with Mesa's softpipe and no LLVM: llvmpipe's JIT takes libgcc's
	@# unwinder lock to register its code while ASan's slow unwinding (which the leak suppressions
	@# need) waits on that lock in _Unwind_Find_FDE, and the display tests hung there.
	@# TSAN_EXTRA adds options, e.g. print_suppressions=1 to list which suppressions matched.
	@# G_SLICE=always-malloc: GLib's slice allocator hands its chunks from thread to thread under
	@# futex locks TSan cannot see, so a chunk one thread used and another reuses looked like a
	@# race; with it GLib allocates with malloc, which TSan follows. GLib reads it as it loads,
	@# before main, so it is set here for the tests and the applications they start.
	@if [ "$(SANITIZE)" = "thread" ]; then export G_SLICE=always-malloc TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$(ROOT)/tests/sanitizer/tsan.supp $(TSAN_EXTRA)"; fi; \
	if [[ "$(SANITIZE)" == *address* ]]; then export GALLIUM_DRIVER=softpipe DRAW_USE_LLVM=0; fi; \
	export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
		LSAN_OPTIONS="suppressions=$(ROOT)/tests/sanitizer/lsan.supp:fast_unwind_on_malloc=0"; \
	cd $(BUILD_DIR) && $(ROOT)/tests/with_displays.sh $(TEST_DISPLAYS) display-pool.json -- \
		ctest --output-on-failure -j $(JOBS) --timeout 300 --resource-spec-file display-pool.json
	@# The fuzz targets are built with clang, so code only GCC accepts fails here too; each
	@# replays its seeds once. Sanitizer runs leave them out: they build nothing else of clang's.
	@if [ -z "$(SANITIZE)" ]; then $(MAKE) --no-print-directory fuzz-replay JOBS=$(JOBS); fi

# Builds only the application, in the flavour's own folder, registers it as the handler of
# "velnor://" links (the browser's sign-in callback), and starts it.
run: deps
	@[ -f $(RUN_DIR)/build.ninja ] || cmake -S . -B $(RUN_DIR) $(RUN_CMAKE_FLAGS)
	cmake --build $(RUN_DIR) -j $(JOBS) --target velnor
	@scripts/register-url-handler "$(ROOT)/$(RUN_DIR)/src/workspace/velnor" || true
	$(RUN_DIR)/src/workspace/velnor $(ARGS)

# Design-QA capture: the reference scenes and the reviewed pages in both appearances, every
# background theme and the avatar sheet, rendered by the application itself into
# build-qa/screens/. It is the internalQA
# build, the one flavour whose scenes hold the fixture workspace; elsewhere they open empty.
SCREENS_DIR := $(RUN_DIR_internalQA)/screens
screens: deps
	@[ -f $(RUN_DIR_internalQA)/build.ninja ] || cmake -S . -B $(RUN_DIR_internalQA) \
		$(RUN_CMAKE_FLAGS) -DVELNOR_BUILD_FLAVOR=internalQA
	cmake --build $(RUN_DIR_internalQA) -j $(JOBS) --target velnor
	@rm -rf $(SCREENS_DIR) && mkdir -p $(SCREENS_DIR)
	@set -e; for args in "--appearance both" "--review-scenes --appearance both" \
		"--theme-grid" "--avatars-only"; do \
		xvfb-run -a -s "-screen 0 1600x1100x24" $(RUN_DIR_internalQA)/src/workspace/velnor \
			--golden-scene --qa-capture $(SCREENS_DIR) $$args; \
	done

bench: deps
	@[ -f build-release/build.ninja ] || cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS) --target velnor_benchmarks
	@for b in build-release/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# The libFuzzer targets and only what they link (core and local execution), with clang.
fuzz-build: deps
	@[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELNOR_FUZZ=ON -DVELNOR_WITH_WORKSPACE=OFF
	cmake --build build-fuzz -j $(JOBS) --target velnor_fuzzers

# Every fuzz target runs each of its seeds once (-runs=0: the seed corpus, no mutation).
fuzz-replay: fuzz-build
	@set -o pipefail; failed=0; for f in build-fuzz/fuzz/fuzz_*; do \
		name=$$(basename $$f); corpus=fuzz/corpus/$${name#fuzz_}; \
		[ -d $$corpus ] || { echo "!! $$name has no seed corpus ($$corpus)"; failed=1; continue; }; \
		$(FUZZ_ENV) $$f -runs=0 -timeout=$(FUZZ_TIMEOUT) $$corpus > build-fuzz/$$name.replay.log 2>&1 || { \
			echo "!! $$name failed on its seeds; its output: build-fuzz/$$name.replay.log"; \
			grep -h -A 30 -m 1 '^==[0-9]*==' build-fuzz/$$name.replay.log || true; failed=1; }; \
	done; [ $$failed = 0 ] && echo "fuzz seeds replayed: $$(ls -d build-fuzz/fuzz/fuzz_* | wc -l) targets"

fuzz: fuzz-build
	@# The status is the fuzzer's, not tail's. A crashing input stays in fuzz/findings/ (ignored by
	@# git), named after its fuzzer; replay it with `<fuzzer> <file>`.
	@mkdir -p fuzz/findings build-fuzz/logs
	@set -o pipefail; for f in $(FUZZERS); do \
		name=$$(basename $$f); corpus=fuzz/corpus/$${name#fuzz_}; mkdir -p build-fuzz/corpus/$$name; \
		log=build-fuzz/logs/$$name.log; \
		echo "== $$name ($(FUZZ_SECONDS)s)"; \
		$(FUZZ_ENV) $$f -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) \
			-artifact_prefix=fuzz/findings/$$name- -print_final_stats=1 \
			build-fuzz/corpus/$$name $$( [ -d $$corpus ] && echo $$corpus ) 2>&1 | tee $$log | tail -3 || { \
			status=$$?; \
			echo "!! $$name failed with status $$status; its full output: $$log"; \
			grep -h -A 30 -m 1 '^==[0-9]*==' $$log || true; \
			grep -o 'Test unit written to .*' $$log | sed 's/^Test unit written to /!! crashing input kept: /'; \
			exit $$status; }; \
	done

format:
	@find src tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-* 
