# Thin driver over CMake. `make test` builds everything and runs every test;
# `make demo` builds and runs the five programs on a fresh sample game.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test demo clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	tools/demo $(BUILD)

clean:
	rm -rf $(BUILD)
