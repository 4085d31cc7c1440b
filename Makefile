# make run: set up and run the program; make test: set up and run every test.
# make install [PREFIX=/usr/local], make uninstall [PREFIX=...]; make deb: the Debian package.
.PHONY: all deps configure build run test bench sanitize fuzz install uninstall deb clean

PREFIX ?= /usr/local

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default

run: build
	@./build/tavro

test: build
	@ctest --preset default

bench: build
	@bench/run-all

sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize
	@ctest --preset sanitize

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz

install: build
	@scripts/install-prefix install "$(PREFIX)"

uninstall:
	@scripts/install-prefix uninstall "$(PREFIX)"

deb: build
	@cd build && cpack -G DEB

clean:
	@rm -rf build build-sanitize build-fuzz
