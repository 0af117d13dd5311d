JOBS ?= $(shell nproc)

.PHONY: deps test bench release clean

deps:
	./scripts/install-deps

test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

bench: release
	./build/release/velmora_bench

clean:
	rm -rf build
