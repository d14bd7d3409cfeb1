# The two front doors: `make demo` and `make test`. Everything else is a step of those.
BUILD_DIR ?= build
SANITIZER_BUILD_DIR ?= build-asan
BUILD_TYPE ?= Release
CTEST_PARALLEL ?= 2
# Warnings in our own sources are errors on the pinned compiler only (cmake/Warnings.cmake), the
# same for every command, so make test reuses what make demo compiled.

# Lets a second clone of the repository (CI) and the sanitizer build folder reuse the compiler
# cache of this one.
export CCACHE_BASEDIR := $(CURDIR)
# The framework's core holds its compile time (Time::getCompilationDate, which nothing here uses):
# without this, ccache would compile it anew in every build folder and clone.
export CCACHE_SLOPPINESS := time_macros

DEMO_WAV ?= $(CURDIR)/quello-demo.wav
VST3_DIR ?= $(HOME)/.vst3
LV2_DIR ?= $(HOME)/.lv2
ARTEFACTS := $(BUILD_DIR)/Quello_artefacts/$(BUILD_TYPE)

.PHONY: all setup setup-tests configure build build-demo build-tests test bench sanitizer-test demo install-plugins install-presets factory-presets golden icons screenshots format-check clean

all: build

setup:
	@bash scripts/setup.sh

setup-tests:
	@bash scripts/setup.sh --tests

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) > /dev/null

# Everything make demo and make test build.
build: configure
	@cmake --build $(BUILD_DIR)

# What make demo installs and runs: the plug-ins, the Standalone app and the renderer.
build-demo: configure
	@cmake --build $(BUILD_DIR) --target quello-demo

# Every program the suite runs, nothing else.
build-tests: configure
	@cmake --build $(BUILD_DIR) --target quello-test-programs

# The sanitizer run comes first so that the suite's own summary is the last thing printed.
test: setup-tests
	@$(MAKE) --no-print-directory build-tests
	@bash scripts/format-check.sh
	@$(MAKE) --no-print-directory sanitizer-test
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(CTEST_PARALLEL)

# The state robustness and editor life-cycle tests under AddressSanitizer and UndefinedBehaviorSanitizer:
# only the shared code and that test program are built, two jobs at a time. Only our own sources
# are compiled anew; the framework's objects are the main build's, from the compiler cache.
sanitizer-test: setup-tests
	@cmake -S . -B $(SANITIZER_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUELLO_SANITIZE=ON > /dev/null
	@cmake --build $(SANITIZER_BUILD_DIR) --target quello-state-fuzz --parallel 2
	@$(SANITIZER_BUILD_DIR)/tests/processor/quello-state-fuzz

# Performance figures, never part of make test: the engine alone, then side by side with the
# peer delay plug-in (Calf Vintage Delay, installed here when missing) and Quello's LV2 build.
BENCH_PEER_PACKAGE ?= calf-plugins

# quello-editor-bench is built too, to be run by hand (see the README).
bench: configure
	@bash scripts/setup.sh $(BENCH_PEER_PACKAGE)
	@cmake --build $(BUILD_DIR) --target quello-bench quello-bench-peer quello-editor-bench
	@$(BUILD_DIR)/bench/quello-bench
	@$(BUILD_DIR)/bench/quello-bench-peer --lv2 "$(ARTEFACTS)/LV2/Quello.lv2"

install-plugins: build-demo
	@bash scripts/install-plugins.sh "$(ARTEFACTS)" "$(VST3_DIR)" "$(LV2_DIR)"

.PHONY: uninstall-plugins package

# Removes what install-plugins copied; the presets folder, with the user's own presets, stays.
uninstall-plugins:
	@bash scripts/uninstall-plugins.sh "$(VST3_DIR)" "$(LV2_DIR)"

# The Debian package build/quello_<version>_<arch>.deb, from the plug-ins, the app and the renderer.
package: configure
	@bash scripts/setup.sh dpkg-dev file
	@cmake --build $(BUILD_DIR) --target quello-package-parts
	@cd $(BUILD_DIR) && cpack --config CPackConfig.cmake

# Regenerates the committed factory bank in the current file format (on purpose only).
factory-presets: configure
	@cmake --build $(BUILD_DIR) --target quello-factory-presets
	@$(BUILD_DIR)/tools/quello-factory-presets "$(CURDIR)/presets"

# Rewrites the golden render digests: only when the sound is meant to change, said in the commit.
golden: configure
	@cmake --build $(BUILD_DIR) --target quello-golden-write
	@$(BUILD_DIR)/tests/processor/quello-golden-write "$(CURDIR)"

# Regenerates the committed icon data from the readable artwork in Resources/icons (on purpose only).
icons: configure
	@cmake --build $(BUILD_DIR) --target quello-icon-data
	@$(BUILD_DIR)/tools/quello-icon-data Resources/icons/Icons.txt Components/gui
	@clang-format-14 -i Components/gui/PathDatas.h Components/gui/PathDatas.cpp

# Regenerates the README's pictures of the window in docs/ (on purpose only; they are committed).
screenshots: configure
	@cmake --build $(BUILD_DIR) --target quello-gallery
	@$(BUILD_DIR)/tools/quello-gallery --screenshots "$(CURDIR)/docs"

install-presets:
	@bash scripts/install-presets.sh "$(CURDIR)/presets"

demo: install-plugins install-presets
	@$(BUILD_DIR)/tools/quello-render --demo "$(DEMO_WAV)"
	@echo "Demo render:     $(DEMO_WAV)"
	@echo "VST3 plug-in:    $(VST3_DIR)/Quello.vst3"
	@echo "LV2 plug-in:     $(LV2_DIR)/Quello.lv2"
	@echo "Standalone app:  $(ARTEFACTS)/Standalone/Quello"
	@echo "Renderer:        $(BUILD_DIR)/tools/quello-render --help"
	@echo "Screenshots:     $(CURDIR)/docs (make screenshots)"

format-check:
	@bash scripts/format-check.sh

clean:
	rm -rf $(BUILD_DIR) $(SANITIZER_BUILD_DIR)
