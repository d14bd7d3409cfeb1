# The two front doors: `make demo` and `make test`. Everything else is a step of those.
BUILD_DIR ?= build
SANITIZER_BUILD_DIR ?= build-asan
BUILD_TYPE ?= Release
CTEST_PARALLEL ?= 2
# Warnings in our own sources stop the build only where we check the code (make test, CI):
# a user's build must not fail on a newer compiler's new warning.
WERROR ?= OFF

# Lets a second clone of the repository (CI) reuse the compiler cache of this one.
export CCACHE_BASEDIR := $(CURDIR)

DEMO_WAV ?= $(CURDIR)/quello-demo.wav
VST3_DIR ?= $(HOME)/.vst3
LV2_DIR ?= $(HOME)/.lv2
ARTEFACTS := $(BUILD_DIR)/Quello_artefacts/$(BUILD_TYPE)

.PHONY: all setup configure build test bench sanitizer-test demo install-plugins install-presets factory-presets golden icons screenshots format-check clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUELLO_WERROR=$(WERROR) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR)

# The sanitizer run comes first so that the suite's own summary is the last thing printed.
test: setup
	@$(MAKE) --no-print-directory build WERROR=ON
	@bash scripts/format-check.sh
	@$(MAKE) --no-print-directory sanitizer-test
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(CTEST_PARALLEL)

# The state robustness and editor life-cycle tests under AddressSanitizer and UndefinedBehaviorSanitizer:
# only the shared code and that test program are built, two jobs at a time.
sanitizer-test: setup
	@cmake -S . -B $(SANITIZER_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUELLO_SANITIZE=ON -DQUELLO_WERROR=ON > /dev/null
	@cmake --build $(SANITIZER_BUILD_DIR) --target quello-state-fuzz --parallel 2
	@$(SANITIZER_BUILD_DIR)/tests/processor/quello-state-fuzz

# Performance figures, never part of make test: the engine alone, then side by side with the
# peer delay plug-in (Calf Vintage Delay, installed here when missing) and Quello's LV2 build.
BENCH_PEER_PACKAGE ?= calf-plugins

bench: configure
	@bash scripts/setup.sh $(BENCH_PEER_PACKAGE)
	@cmake --build $(BUILD_DIR) --target quello-bench quello-bench-peer
	@$(BUILD_DIR)/bench/quello-bench
	@$(BUILD_DIR)/bench/quello-bench-peer_artefacts/$(BUILD_TYPE)/quello-bench-peer --lv2 "$(ARTEFACTS)/LV2/Quello.lv2"

install-plugins: build
	@bash scripts/install-plugins.sh "$(ARTEFACTS)" "$(VST3_DIR)" "$(LV2_DIR)"

.PHONY: uninstall-plugins package

# Removes what install-plugins copied; the presets folder, with the user's own presets, stays.
uninstall-plugins:
	@bash scripts/uninstall-plugins.sh "$(VST3_DIR)" "$(LV2_DIR)"

# The Debian package build/quello_<version>_<arch>.deb, from the plug-ins, the app and the renderer.
package: configure
	@cmake --build $(BUILD_DIR) --target quello-package-parts
	@cd $(BUILD_DIR) && cpack --config CPackConfig.cmake

# Regenerates the committed factory bank in the current file format (on purpose only).
factory-presets: build
	@$(BUILD_DIR)/tools/quello-factory-presets "$(CURDIR)/presets"

# Rewrites the golden render digests: only when the sound is meant to change, said in the commit.
golden: build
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
