# Moravent Kramo Studio — build, run and test from a fresh machine.
#   make run    installs what is missing, builds, starts the editor
#   make test   installs what is missing, builds, runs every test layer
SHELL := /bin/bash
.DEFAULT_GOAL := build

BUILD_DIR ?= build
WINDOWS_DIR ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

# Without a display there is no window to open: print the URL instead.
ifeq ($(strip $(DISPLAY)$(WAYLAND_DISPLAY)),)
RUN_ARGS := -no-browser $(filter-out -no-browser --no-browser,$(ARGS))
else
RUN_ARGS := $(ARGS)
endif

.PHONY: deps configure build host web run test test-host test-core test-e2e test-wine bench clean windows

# Debian packages and npm packages; each step is skipped when already satisfied.
deps:
	@scripts/install-deps.sh

# Files of web/ that the build produces: the vendored zip and DOM-patching libraries and the item icons.
web: deps
	@mkdir -p web/vendor
	@cp -p node_modules/jszip/dist/jszip.min.js web/vendor/jszip.min.js
	@cp -p node_modules/jszip/LICENSE.markdown web/vendor/jszip.LICENSE.markdown
	@cp -p node_modules/morphdom/dist/morphdom-esm.js web/vendor/morphdom-esm.js
	@cp -p node_modules/morphdom/LICENSE web/vendor/morphdom.LICENSE
	@cp -p node_modules/fflate/esm/browser.js web/vendor/fflate.mjs
	@cp -p node_modules/fflate/LICENSE web/vendor/fflate.LICENSE
	@if [ -f catalog/build-icons.mjs ]; then node catalog/build-icons.mjs; fi

# Configured once; after that the build itself re-runs CMake when a CMake file or
# the list of files under web/ changes.
configure: web
	@test -f $(BUILD_DIR)/CMakeFiles/cmake.check_cache || cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null

# Everything: the executable, the host test suites and the host benchmark.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The executable alone, which is all that make run needs.
host: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target kramo-studio

# The Windows executable, cross-built: $(WINDOWS_DIR)/kramo-studio.exe.
windows: web
	@cmake -S . -B $(WINDOWS_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target kramo-studio

run: host
	$(BUILD_DIR)/kramo-studio $(RUN_ARGS)

test: build
	@$(MAKE) --no-print-directory test-host test-core test-e2e test-wine
	@node --input-type=module -e "import { hasReferenceSet, DEFAULT_CONFIG as d } from './catalog/generate.mjs'; \
	  if (!hasReferenceSet(d)) console.log('NOT CHECKED: web/catalog.json against the reference configuration set (none at ' + d + '; set KRAMO_REFERENCE_CONFIG)')"

test-host:
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-core:
	@if ls tests/core/*.test.mjs >/dev/null 2>&1; then node --test tests/core/; else echo "no model tests yet"; fi

test-e2e:
	@if ls tests/e2e/*.test.mjs >/dev/null 2>&1; then node --test --test-concurrency=1 tests/e2e/; else echo "no end-to-end tests yet"; fi

# The Windows executable read as a file and run under Wine, in a fresh prefix.
test-wine: build windows
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target wine-test-tools
	@tests/wine/run.sh $(BUILD_DIR) $(WINDOWS_DIR)

# Every benchmark runs and prints its figures; a missed target (or a failure) in any
# of them fails the target at the end.
bench: build windows
	@failed=""; \
	for b in bench/*.mjs; do node "$$b" || failed="$$failed $$b"; done; \
	$(BUILD_DIR)/bench/host-bench $(BUILD_DIR)/kramo-studio || failed="$$failed host-bench"; \
	if [ -n "$$failed" ]; then echo "make bench: target missed or benchmark failed in:$$failed"; exit 1; fi

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_DIR) web/vendor
