# ROVAN: the two set-up commands are `make demo` and `make test`. Each
# installs what is missing, configures and builds.

# What building and running the demo needs: the compilers and libraries of
# the build, the console fonts, and GMT, its coastlines, Ghostscript and
# GDAL's tools that draw the demo charts.
DEMO_PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev \
                 console-setup-linux libgps-dev libpugixml-dev libudev-dev libgdal-dev libcairo2-dev \
                 gdal-bin gmt gmt-gshhg-high ghostscript
# The tests, warnings, benchmarks, fuzzing and the package add theirs (gpsd
# for gpsfake, left off by tools/install_packages.sh).
TEST_PACKAGES := $(DEMO_PACKAGES) clang libgtest-dev libgmock-dev libbenchmark-dev \
                 xvfb xdotool x11-apps x11-utils openbox gpsd-clients gpsd python3-gps gpsbabel \
                 dpkg-dev lintian netpbm gmt-dcw desktop-file-utils time
JOBS := $(shell nproc)

.PHONY: demo test setup setup-demo build warnings bench fuzz package clean

setup:
	@tools/install_packages.sh $(TEST_PACKAGES)

setup-demo:
	@tools/install_packages.sh $(DEMO_PACKAGES)

# The programs, their man pages and the demo charts.
build: setup-demo
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVAN_TESTS=OFF
	ninja -C build/release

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

# The Debian packages, rovan and rovan-mapmake, in build/release;
# MAINTAINER="Name <address>" names who made them (default: $DEBFULLNAME <$DEBEMAIL>).
export MAINTAINER
package: setup
	@if [ -z "$$MAINTAINER" ] && { [ -z "$$DEBFULLNAME" ] || [ -z "$$DEBEMAIL" ]; }; then \
	  echo 'make package: name the maintainer: make package MAINTAINER="Name <address>" (or set DEBFULLNAME and DEBEMAIL)' >&2; \
	  exit 2; \
	fi
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVAN_TESTS=OFF \
	  -DROVAN_PACKAGE_CONTACT="$$MAINTAINER"
	ninja -C build/release
	cd build/release && cpack -G DEB

clean:
	rm -rf build
