# The two everyday commands: `make demo` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps demo test bench release

deps:
	@tools/install-deps.sh

build/release/build.ninja: | deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release

build/test/build.ninja: | deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHOST_SANITIZE=ON

release: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)

demo: release
	examples/demo/run-demo.sh build/release

test: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS)

bench: release
	build/release/host_bench
