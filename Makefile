# The two everyday commands: `make demo` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps demo test bench release

deps:
	@tools/install-deps.sh

build/release/build.ninja: | deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release

build/test/build.ninja: | deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHOST_SANITIZE=ON

# ThreadSanitizer cannot share a build with ASan; only the tests that start
# threads run there.
TSAN_TESTS ?= Thread|Http|Network|BootFlow|Nginx|VersionCompare

build/tsan/build.ninja: | deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHOST_TSAN=ON

release: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)

demo: release
	examples/demo/run-demo.sh build/release

test: deps build/test/build.ninja build/tsan/build.ninja
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS)
	cmake --build build/tsan -j $(JOBS) --target host_tests
	ctest --test-dir build/tsan --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

bench: release
	build/release/host_bench
