# The two commands of the README (`make run`, `make test`) and their helpers.
# Every target installs what is missing first, then configures and builds with Ninja.

JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 20
FUZZ_BUILD  ?= build/fuzz
CMAKE_GEN   := -G Ninja

.PHONY: run test test-asan test-tsan fuzz-smoke release deps bench clean

deps:
	@bash scripts/install-deps

release: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

# Only the program that runs is configured and built: no test or benchmark target. The
# player opens examples/Show.qp (scripts/run-example: a window, or headless a PNG of it).
RUN_PROGRAM := player
run: deps
	cmake -S . -B build/run $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DOSTREL_BENCHMARKS=OFF
	cmake --build build/run -j $(JOBS) --target $(RUN_PROGRAM)
	@bash scripts/run-example build/run

test: test-asan test-tsan fuzz-smoke

test-asan: deps
	cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=address
	cmake --build build/asan -j $(JOBS)
	cd build/asan && ctest --output-on-failure -j $(JOBS) --timeout 600

# Only the targets of the tests labelled `concurrency` are built with ThreadSanitizer.
test-tsan: deps
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=thread
	targets=$$(cd build/tsan && ctest -N -L concurrency | sed -n 's/^ *Test *#[0-9]*: \([A-Za-z0-9_]*\).*/\1/p' \
	    | sed 's/_gc_stress$$//' | sort -u); \
	if [ -n "$$targets" ]; then cmake --build build/tsan -j $(JOBS) --target $$targets; fi
	cd build/tsan && ctest --output-on-failure -j $(JOBS) -L concurrency --timeout 600 --no-tests=ignore

# Only the fuzz targets (and what they link) are built with clang and libFuzzer.
fuzz-smoke: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZ=ON
	targets=$$(cmake --build $(FUZZ_BUILD) --target help | sed -n 's/^\(fuzz-[A-Za-z0-9_-]*\):.*/\1/p' | sort -u); \
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $$targets
	bash scripts/fuzz-smoke $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: release
	@for b in build/release/bench/*/bench-*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
