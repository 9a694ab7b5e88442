# The two everyday commands are `make run` and `make test`; each installs what is missing first.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all bootstrap build run test test-asan test-tsan bench fuzz format clean screenshots

all: build

bootstrap:
	@./scripts/bootstrap.sh

build: bootstrap
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	./scripts/run.sh

# Pictures of the bundled game's scenes (docs/screenshots/, shown in the README): the game as it
# ships, played headless through the test kit against a dev server of its own.
SHOTS_HOME := $(CURDIR)/build/screenshots-home
screenshots: build
	mkdir -p $(SHOTS_HOME)/cache $(SHOTS_HOME)/config docs/screenshots
	XDG_CACHE_HOME=$(SHOTS_HOME)/cache XDG_CONFIG_HOME=$(SHOTS_HOME)/config \
		SCREENSHOT_DIR=$(CURDIR)/docs/screenshots build/bin/brightmoor --headless \
		--test tools/art/screenshots.lua --bundle build/game-encrypted

# AddressSanitizer + UndefinedBehaviorSanitizer build of everything, every test through ctest,
# then the ThreadSanitizer run of the code that shares data between threads.
test: test-asan test-tsan

test-asan: bootstrap
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DBRIGHTMOOR_SANITIZE=address -DBRIGHTMOOR_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) -LE tsan-only

test-tsan: bootstrap
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DBRIGHTMOOR_SANITIZE=thread -DBRIGHTMOOR_BENCH=OFF
	@targets=$$(cmake --build build-tsan --target help | sed -n 's/^\(tsan_[A-Za-z0-9_]*\): .*/\1/p' | tr '\n' ' '); \
	if [ -n "$$targets" ]; then \
		cmake --build build-tsan -j $(JOBS) --target $$targets && \
		cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -j $(JOBS) -L tsan; \
	else echo "no ThreadSanitizer targets"; fi

bench: build
	@for b in build/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

fuzz: bootstrap
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DBRIGHTMOOR_SANITIZE=address -DBRIGHTMOOR_FUZZ=ON -DBRIGHTMOOR_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	FUZZ_SECONDS=$(or $(FUZZ_SECONDS),60) ./fuzz/run.sh

format:
	@git ls-files '*.cpp' '*.h' | grep -v '^third_party/' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz
