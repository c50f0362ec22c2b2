# ROVAN: the two set-up commands are `make demo` and `make test`. Each
# installs what is missing, configures and builds.

PACKAGES := cmake ninja-build g++ clang pkg-config libsdl2-dev libpng-dev zlib1g-dev \
            libgtest-dev libgmock-dev libbenchmark-dev console-setup-linux \
            xvfb xdotool x11-apps gpsd-clients libgps-dev gpsd python3-gps \
            libpugixml-dev gpsbabel dpkg-dev libgdal-dev gdal-bin netpbm \
            gmt gmt-gshhg-high gmt-dcw time
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc)

.PHONY: demo test setup build warnings bench fuzz package clean

setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: setup
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVAN_TESTS=OFF
	ninja -C build/release rovan rovan-sim demo-data

# The demo: a voyage through the Zadar archipelago from the simulator,
# tracked live on charts drawn at build time, on the demo's own settings in
# build/release/demo. In a window until the user quits; without a display
# (or when it cannot be opened) headless through a tour of the views, with a
# screenshot of each in build/release/demo.
demo: build
	tools/demo/run_demo.sh build/release

# The program and its tests build without a warning with g++ and clang, optimised
# (some of g++'s warnings only show when it optimises).
warnings: setup
	cmake -S . -B build/warn-gcc -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DROVAN_WERROR=ON
	ninja -C build/warn-gcc
	cmake -S . -B build/warn-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DROVAN_WERROR=ON
	ninja -C build/warn-clang

# Checks the build is warning-free, builds with AddressSanitizer and UBSan and
# runs every test.
test: warnings
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROVAN_SANITIZE=ON
	ninja -C build/asan
	cd build/asan && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DROVAN_TESTS=OFF -DROVAN_BENCH=ON
	ninja -C build/bench

# Builds the fuzz targets of fuzz/ with clang, libFuzzer, ASan and UBSan and
# runs them all for FUZZ_SECONDS in total; reports execs/s, coverage and
# findings per target (findings in build/fuzz/findings/).
FUZZ_SECONDS ?= 180
fuzz: setup
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DROVAN_SANITIZE=ON -DROVAN_FUZZ=ON -DROVAN_TESTS=OFF
	ninja -C build/fuzz fuzzers fuzz-seeds
	tools/fuzz_run.sh build/fuzz $(FUZZ_SECONDS)

# The Debian package of the program and its tools, in build/release.
package: setup
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVAN_TESTS=OFF
	ninja -C build/release
	cd build/release && cpack -G DEB

clean:
	rm -rf build
