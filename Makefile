# The two commands:
#   make test   install what is missing, build every preset, run every suite
#   make run    install what is missing, build for Linux, open the console window
#   make run-windows  the same for the 32-bit Windows program under Wine
#   make docs   the API reference (Doxygen) in build/linux/docs/html
#   make package  the Linux and Windows packages in build/packages
# Knobs: PRESETS="linux win32" limits `make test` to those presets;
#        CTEST_ARGS="-R Pipe" passes arguments to ctest.

PRESETS ?=
CTEST_ARGS ?=

.PHONY: all build test run run-windows docs package setup clean

all: build

setup:
	@scripts/setup

build: setup
	@scripts/build linux

test: setup
	@CPS_CTEST_ARGS='$(CTEST_ARGS)' scripts/test $(PRESETS)

run: setup
	@scripts/run

run-windows: setup
	@scripts/run-windows

docs: setup
	@scripts/build linux docs

package: setup
	@scripts/package

clean:
	rm -rf build
