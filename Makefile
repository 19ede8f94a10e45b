# Thin driver over CMake. `make test` builds everything and runs every test;
# `make demo` builds the programs and the sample game generator alone (no
# test: the compiler, CMake and make are all it needs) and runs the five
# programs on a fresh sample game; `make package` makes the packages (a .deb
# and a .tar.gz) in the build tree.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The build's own makes say nothing of the directories they enter, so that
# the demo is not buried under those lines.
MAKEFLAGS += --no-print-directory
# ON makes every compiler warning an error, as CI builds (in a tree of its
# own); the default leaves a warning of a newer compiler than CI's a warning.
WERROR ?= OFF

.PHONY: all configure build test demo package clean

all: build

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A tree without tests fails here rather than pass with none; the results
# also go to $(BUILD)/junit.xml, where CI reads which tests skipped and why.
test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error --output-junit junit.xml -j $(JOBS)

demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs
	tools/demo $(BUILD)

package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD)
