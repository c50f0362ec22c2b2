# ROVAN: the two set-up commands are `make demo` and `make test`. Each
# installs what is missing, configures and builds.

PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev \
            libgtest-dev libgmock-dev libbenchmark-dev console-setup-linux \
            xvfb xdotool x11-apps gpsd-clients
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc)

.PHONY: demo test setup build bench clean

setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: setup
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVAN_TESTS=OFF
	ninja -C build/release rovan

# Runs the program on its defaults: in a window when there is a display,
# otherwise (or when the display cannot be opened) headless through a short
# tour of the views, with a screenshot.
demo: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && build/release/rovan; then \
	  :; \
	else \
	  build/release/rovan --headless --keys tools/demo.keys --screenshot build/demo.png && \
	  echo "No display: ran headless; the last screen is in build/demo.png"; \
	fi

# Builds with AddressSanitizer and UBSan and runs every test.
test: setup
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROVAN_SANITIZE=ON
	ninja -C build/asan
	cd build/asan && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DROVAN_TESTS=OFF -DROVAN_BENCH=ON
	ninja -C build/bench

clean:
	rm -rf build
