# Daily commands. Each runs the dependency script first (it does nothing when all is installed).
# CXX=clang++ builds with clang into folders of its own (build-clang, build-sanitize-clang,
# build-tsan-clang), so that GCC's and clang's builds sit side by side; CC follows CXX unless given.
ifneq ($(findstring clang,$(CXX)),)
COMPILER_SUFFIX := -clang
DEPS_FLAGS := --clang
ifeq ($(origin CC),default)
CC := $(subst clang++,clang,$(CXX))
endif
endif
BUILD ?= build$(COMPILER_SUFFIX)
SANITIZE_BUILD ?= build-sanitize$(COMPILER_SUFFIX)
TSAN_BUILD ?= build-tsan$(COMPILER_SUFFIX)
COMPILERS := -DCMAKE_C_COMPILER=$(CC) -DCMAKE_CXX_COMPILER=$(CXX)
VSTDIR ?= $(HOME)/.vst
LV2DIR ?= $(HOME)/.lv2
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build demo test test-plain test-sanitize test-tsan bench install clean

deps:
	@bash scripts/install-deps.sh $(DEPS_FLAGS)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(COMPILERS) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Eight bars of factory pattern 0 at 120 BPM, with its picture and the editor window.
demo: build
	@mkdir -p out
	$(BUILD)/host/tolvane-render --preset 0 --bpm 120 --bars 8 --plot out/demo.png --screenshot out/editor.png out/demo.wav

test: test-plain test-sanitize test-tsan

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(SANITIZE_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(SANITIZE_BUILD) $(COMPILERS) -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON -DTOLVANE_BENCH=OFF

test-sanitize: deps $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

# The engine's and the hosts' tests under ThreadSanitizer: the threads that render, load and set
# parameters, and the render host's writer, flusher and trace threads, in the program they run.
$(TSAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(TSAN_BUILD) $(COMPILERS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_TSAN=ON -DTOLVANE_BENCH=OFF

test-tsan: deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_engine test_host
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j 2 -R '^test_(engine|host)$$'

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

install: build
	mkdir -p $(VSTDIR)/Tolvane
	cp -r $(BUILD)/Tolvane/. $(VSTDIR)/Tolvane/
	@echo "installed into $(VSTDIR)/Tolvane"
	mkdir -p $(LV2DIR)/Tolvane.lv2
	cp -r $(BUILD)/Tolvane.lv2/. $(LV2DIR)/Tolvane.lv2/
	@echo "installed into $(LV2DIR)/Tolvane.lv2"

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD)
