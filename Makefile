# The two everyday commands: `make demo` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps demo test bench release fuzz

deps:
	@tools/install-deps.sh

build/release/build.ninja: | deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release

build/test/build.ninja: | deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHOST_SANITIZE=ON

# ThreadSanitizer cannot share a build with ASan; only the tests that start
# threads run there. The Java VM is not built for it (tests/tsan.supp): the
# native message queue is checked with C++ threads posting (SDKAdapter).
TSAN_TESTS ?= Thread|Http|Network|Socket|BootFlow|Restart|Nginx|VersionCompare|ParallelDownload|ContentSafety|SdlAudio|SDKAdapter|AndroidPlugins|WebView|StreamImage

build/tsan/build.ninja: | deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHOST_TSAN=ON

release: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)

# The example game through the author's loop: built, served and run by
# gamepack dev, in a window where there is a display, for seven seconds, with
# its last frame written either way; examples/demo/demo-input.json works its
# controls, and its game server, gamepack peer at the address of the
# example's config, runs for as long.
demo: release
	@mkdir -p build/release/demo
	@build/release/gamepack peer --port 9100 & peer=$$!; \
	build/release/gamepack dev examples/demo --screenshot build/release/demo/last-frame.png -- --seconds 7 --print-tree \
	    --input examples/demo/demo-input.json; \
	status=$$?; kill $$peer; wait $$peer; exit $$status
	@echo "Last frame written to build/release/demo/last-frame.png"

test: deps build/test/build.ninja build/tsan/build.ninja
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS)
	cmake --build build/tsan -j $(JOBS) --target host_tests
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp" \
	    ctest --test-dir build/tsan --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

bench: release
	build/release/host_bench

# libFuzzer on the bundle reader, the sproto decoder, pb.decode, the sound
# decoders and the socket client's reassembly, each for FUZZ_SECONDS; not part
# of `make test`. The bundle corpus starts from a bundle with one asset of
# every kind, the sproto corpus from a schema and a message with every field,
# the sound corpus from the example's sounds; all grow across runs.
FUZZ_SECONDS ?= 60
FUZZ_FLAGS = -std=c++20 -g -O1 -Isrc -fsanitize=address,undefined -fno-sanitize-recover=undefined
BUNDLE_SOURCES = src/platform/bundle/BundleFile.cpp src/platform/bundle/BundleManifest.cpp src/platform/base/Log.cpp

build/fuzz/BundleFileFuzz: fuzz/BundleFileFuzz.cpp $(BUNDLE_SOURCES) $(wildcard src/platform/bundle/Bundle*.h) | deps
	@mkdir -p build/fuzz
	clang++ $(FUZZ_FLAGS) -fsanitize=fuzzer fuzz/BundleFileFuzz.cpp $(BUNDLE_SOURCES) -o $@

build/fuzz/BundleFileSeed: fuzz/BundleFileSeed.cpp src/platform/bundle/BundleWriter.cpp $(BUNDLE_SOURCES) $(wildcard src/platform/bundle/Bundle*.h) | deps
	@mkdir -p build/fuzz
	clang++ $(FUZZ_FLAGS) fuzz/BundleFileSeed.cpp src/platform/bundle/BundleWriter.cpp $(BUNDLE_SOURCES) -o $@

SPROTO_SOURCES = src/platform/sproto/SprotoWire.cpp src/platform/sproto/SprotoSchema.cpp src/platform/sproto/SprotoCodec.cpp
SPROTO_HEADERS = $(wildcard src/platform/sproto/Sproto*.h) tests/platform/sproto/SprotoTestSchema.h

build/fuzz/SprotoDecodeFuzz: fuzz/SprotoDecodeFuzz.cpp $(SPROTO_SOURCES) $(SPROTO_HEADERS) | deps
	@mkdir -p build/fuzz
	clang++ $(FUZZ_FLAGS) -Itests -fsanitize=fuzzer fuzz/SprotoDecodeFuzz.cpp $(SPROTO_SOURCES) -o $@

build/fuzz/SprotoDecodeSeed: fuzz/SprotoDecodeSeed.cpp $(SPROTO_SOURCES) $(SPROTO_HEADERS) | deps
	@mkdir -p build/fuzz
	clang++ $(FUZZ_FLAGS) -Itests fuzz/SprotoDecodeSeed.cpp $(SPROTO_SOURCES) -o $@

PB_SOURCES = src/platform/pb/PbLibrary.cpp src/platform/pb/PbSchema.cpp src/platform/base/Log.cpp
PB_LIBS = $(shell pkg-config --cflags --libs luajit protobuf)

build/fuzz/PbDecodeFuzz: fuzz/PbDecodeFuzz.cpp $(PB_SOURCES) $(wildcard src/platform/pb/*.h) | deps
	@mkdir -p build/fuzz
	clang++ $(FUZZ_FLAGS) -fsanitize=fuzzer fuzz/PbDecodeFuzz.cpp $(PB_SOURCES) $(PB_LIBS) -o $@

SOUND_SOURCES = src/platform/backend/desktop/PcmSound.cpp src/platform/base/Log.cpp
SOUND_LIBS = $(shell pkg-config --cflags --libs sdl2 vorbisfile libmpg123)

build/fuzz/SoundDecodeFuzz: fuzz/SoundDecodeFuzz.cpp $(SOUND_SOURCES) src/platform/backend/desktop/PcmSound.h | deps
	@mkdir -p build/fuzz
	clang++ $(FUZZ_FLAGS) -fsanitize=fuzzer fuzz/SoundDecodeFuzz.cpp $(SOUND_SOURCES) $(SOUND_LIBS) -o $@

build/fuzz/SocketReassemblyFuzz: fuzz/SocketReassemblyFuzz.cpp src/net/MessageStream.h | deps
	@mkdir -p build/fuzz
	clang++ $(FUZZ_FLAGS) -fsanitize=fuzzer fuzz/SocketReassemblyFuzz.cpp -o $@

fuzz: build/fuzz/BundleFileFuzz build/fuzz/BundleFileSeed build/fuzz/SprotoDecodeFuzz build/fuzz/SprotoDecodeSeed \
      build/fuzz/PbDecodeFuzz build/fuzz/SoundDecodeFuzz build/fuzz/SocketReassemblyFuzz
	@mkdir -p build/fuzz/corpus build/fuzz/sproto-corpus build/fuzz/pb-corpus build/fuzz/sound-corpus build/fuzz/socket-corpus
	build/fuzz/BundleFileSeed build/fuzz/corpus/seed.ab
	build/fuzz/BundleFileFuzz -max_total_time=$(FUZZ_SECONDS) build/fuzz/corpus
	build/fuzz/SprotoDecodeSeed build/fuzz/sproto-corpus
	build/fuzz/SprotoDecodeFuzz -max_total_time=$(FUZZ_SECONDS) build/fuzz/sproto-corpus
	build/fuzz/PbDecodeFuzz -max_total_time=$(FUZZ_SECONDS) build/fuzz/pb-corpus
	cp examples/demo/assets/sound/* build/fuzz/sound-corpus/
	build/fuzz/SoundDecodeFuzz -max_total_time=$(FUZZ_SECONDS) build/fuzz/sound-corpus
	build/fuzz/SocketReassemblyFuzz -max_total_time=$(FUZZ_SECONDS) build/fuzz/socket-corpus
