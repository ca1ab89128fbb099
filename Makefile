# Top-level entry: set-up, build, run and test over CMake.
BUILD := build
FUZZ_BUILD := build/fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 10

.PHONY: all setup configure run test dosbox clean fuzz

all: configure
	cmake --build $(BUILD) -j$(JOBS)

setup:
	@bash tools/setup.sh

configure: setup
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

run: all
	@bash tools/run-viewer.sh $(BUILD)/release

fuzz: setup
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DRELEASE_FUZZ=ON -DFUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build $(FUZZ_BUILD) -j$(JOBS)

test: all fuzz
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j$(JOBS)

dosbox: all
	dosbox -c "mount c $(CURDIR)/$(BUILD)/release" -c "c:"

clean:
	rm -rf $(BUILD)
