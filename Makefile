# make run: install what building and running the program needs, build tavro alone and run it;
# make test: install everything, build every target and run every test; make format:
# format every C++ source with the repo's .clang-format (make format-check only reports).
# make web: the browser's site in build-web/site/; make serve: that site on 127.0.0.1.
# make install [PREFIX=/usr/local], make uninstall [PREFIX=...]; make deb: the Debian package.
.PHONY: all deps run-deps configure build run test bench sanitize fuzz format format-check \
	install uninstall deb clean web serve arm64

PREFIX ?= /usr/local

all: build

deps:
	@scripts/install-deps test

run-deps:
	@scripts/install-deps run

# Every target, the tests and benchmarks included.
configure: deps
	@cmake --preset default -DTAVRO_TESTS=ON -DTAVRO_BENCH=ON >/dev/null

build: configure
	@cmake --build --preset default

run: run-deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target tavro
	@./build/tavro

test: build web arm64
	@ctest --preset default
	@ctest --preset web

web: configure
	@scripts/build-web

# The arm64 cross build in build-arm64/, whose suites and pictures make test checks under qemu.
arm64: deps
	@tests/arm64/check-arm64 build build

# PORT=0 lets the system choose a free port; the server prints the address.
PORT ?= 0
serve: web
	@echo "Tavro in the browser: open the address below (Ctrl-C stops the server)"
	@python3 -u -m http.server $(PORT) --bind 127.0.0.1 --directory build-web/site

bench: build
	@bench/run-all

sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize
	@ctest --preset sanitize

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz

format: deps
	@git ls-files '*.cpp' '*.h' ':!third_party' | xargs clang-format -i

format-check: deps
	@git ls-files '*.cpp' '*.h' ':!third_party' | xargs clang-format --dry-run -Werror

install: build
	@scripts/install-prefix install "$(PREFIX)"

uninstall:
	@scripts/install-prefix uninstall "$(PREFIX)"

deb: build
	@cd build && cpack -G DEB

clean:
	@rm -rf build build-sanitize build-fuzz build-web build-arm64
