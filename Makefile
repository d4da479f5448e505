# Daily commands. Each runs the dependency script first (it does nothing when all is installed).
# CXX=clang++ builds with clang into folders of its own (build-clang, build-sanitize-clang), so
# that GCC's and clang's builds sit side by side; CC follows CXX unless given.
ifneq ($(findstring clang,$(CXX)),)
COMPILER_SUFFIX := -clang
DEPS_FLAGS := --clang
ifeq ($(origin CC),default)
CC := $(subst clang++,clang,$(CXX))
endif
endif
BUILD ?= build$(COMPILER_SUFFIX)
SANITIZE_BUILD ?= build-sanitize$(COMPILER_SUFFIX)
COMPILERS := -DCMAKE_C_COMPILER=$(CC) -DCMAKE_CXX_COMPILER=$(CXX)
VSTDIR ?= $(HOME)/.vst
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build demo test test-plain test-sanitize bench install clean

deps:
	@bash scripts/install-deps.sh $(DEPS_FLAGS)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(COMPILERS) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Eight bars of factory pattern 0 at 120 BPM, with its picture.
demo: build
	@mkdir -p out
	$(BUILD)/host/tolvane-render --preset 0 --bpm 120 --bars 8 --plot out/demo.png out/demo.wav

test: test-plain test-sanitize

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(SANITIZE_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(SANITIZE_BUILD) $(COMPILERS) -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON -DTOLVANE_BENCH=OFF

test-sanitize: deps $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

install: build
	mkdir -p $(VSTDIR)/Tolvane
	cp -r $(BUILD)/Tolvane/. $(VSTDIR)/Tolvane/
	@echo "installed into $(VSTDIR)/Tolvane"

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
