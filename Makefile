# Top-level entry: set-up, build, run and test over CMake.
BUILD := build
FUZZ_BUILD := build/fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 10

.PHONY: all setup configure run intro test dosbox clean fuzz

all: configure
	cmake --build $(BUILD) -j$(JOBS)

setup:
	@bash tools/setup.sh

configure: setup
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

run: all
	@bash tools/run-viewer.sh $(BUILD)/release

# The intro in an SDL2 window, started in the release folder (it reads its
# module and pictures out of ZELPIX.EXE there).
intro: all
	@cd $(BUILD)/release && ./zelpix

fuzz: setup
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DRELEASE_FUZZ=ON -DFUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build $(FUZZ_BUILD) -j$(JOBS)

# Both test sets run even if the first fails; their ctest summaries close
# the output, and the exit status fails if either did.
test: all fuzz
	@rm -f $(BUILD)/ctest.log $(FUZZ_BUILD)/ctest.log; status=0; \
	(cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -O ctest.log) || status=1; \
	(cd $(FUZZ_BUILD) && ctest --output-on-failure -j$(JOBS) -O ctest.log) || status=1; \
	echo; \
	echo "release build: $$(grep -h 'tests passed' $(BUILD)/ctest.log)"; \
	echo "fuzz build:    $$(grep -h 'tests passed' $(FUZZ_BUILD)/ctest.log)"; \
	exit $$status

# The folder is quoted for DOSBox's mount, so a path with blanks works too.
dosbox: all
	dosbox -c 'mount c "$(CURDIR)/$(BUILD)/release"' -c "c:"

clean:
	rm -rf $(BUILD)
