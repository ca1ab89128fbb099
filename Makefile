# Top-level entry: set-up, build, run and test over CMake.
BUILD := build
FUZZ_BUILD := build/fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 10

# What `make run` and `make intro` build: the Linux viewer and the art; the
# window intro and the ZELPIX.EXE it reads its music and pictures from.
VIEWER_TARGETS := kolvaview release_art
INTRO_TARGETS := zelpix zelpix_dos

.PHONY: all setup setup-viewer setup-intro configure configure-viewer configure-intro \
	run intro test dosbox clean fuzz web serve

all: configure
	cmake --build $(BUILD) -j$(JOBS)

# Each goal installs only what it needs (tools/setup.sh names the sets);
# everything (all, test, fuzz, dosbox) needs the whole test set.
setup:
	@bash tools/setup.sh test
setup-viewer:
	@bash tools/setup.sh viewer
setup-intro:
	@bash tools/setup.sh intro

# Configured every time (a fraction of a second when nothing changed), so a
# build set up for the viewer finds what a later `make test` installed.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
configure: setup
	@$(CONFIGURE)
configure-viewer: setup-viewer
	@$(CONFIGURE)
configure-intro: setup-intro
	@$(CONFIGURE)

run: configure-viewer
	cmake --build $(BUILD) -j$(JOBS) --target $(VIEWER_TARGETS)
	@bash tools/run-viewer.sh $(BUILD)/release

# The intro in an SDL2 window, started in the release folder (it reads its
# module and pictures out of ZELPIX.EXE there).
intro: configure-intro
	cmake --build $(BUILD) -j$(JOBS) --target $(INTRO_TARGETS)
	@cd $(BUILD)/release && ./zelpix

# The release in a web page (build/web), and a local server for it.
web: configure
	cmake --build $(BUILD) -j$(JOBS) --target web

SERVE_PORT ?= 8000
serve: web
	@echo "The release's page: http://127.0.0.1:$(SERVE_PORT)/ (Ctrl-C stops the server)"
	@cd $(BUILD)/web && python3 -m http.server $(SERVE_PORT) --bind 127.0.0.1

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
