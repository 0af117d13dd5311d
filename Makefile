JOBS ?= $(shell nproc)

.PHONY: deps test bench release fuzz clean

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

# libFuzzer run over the JSON tokenizer and the base64 decoder (tests/fuzz), bounded in time.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/fuzz -j $(JOBS)
	mkdir -p build/fuzz/corpus
	./build/fuzz/json_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
		-dict=tests/fuzz/json.dict -artifact_prefix=build/fuzz/ build/fuzz/corpus tests/fuzz/seeds

clean:
	rm -rf build
