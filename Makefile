# Every target first installs what is missing (scripts/install-deps).
.PHONY: all deps build run school test bench test-sanitize test-asan test-tsan format format-check

# Where `make` was started, so that `make -C repo run` keeps data files there.
RUN_DIR := $(if $(PWD),$(PWD),$(CURDIR))
JOBS ?= 8
CMAKE_CONFIGURE = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE
SOURCES = $(shell git ls-files --cached --others --exclude-standard -- runtime framework treelib school gui app tests bench | grep -E '\.(h|cpp)$$')
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

all: build

deps:
	@scripts/install-deps

build: deps
	@$(CMAKE_CONFIGURE)=Debug -B build
	@cmake --build build -j $(JOBS)

run: build
	cd "$(RUN_DIR)" && "$(CURDIR)/build/app/rudazaro"

school: build
	cd "$(RUN_DIR)" && "$(CURDIR)/build/bench/make_school" $(STUDENTS) $(SEED)

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	@$(CMAKE_CONFIGURE)=Release -B build-release
	@cmake --build build-release -j $(JOBS)
	scripts/run-benchmarks build-release

test-sanitize: test-asan test-tsan

test-asan: deps
	@$(CMAKE_CONFIGURE)=Debug -DRZ_SANITIZE=address -B build-asan
	@cmake --build build-asan -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir build-asan --output-on-failure -j $(JOBS) --timeout 600

test-tsan: deps
	@$(CMAKE_CONFIGURE)=Debug -DRZ_SANITIZE=thread -B build-tsan
	@cmake --build build-tsan -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir build-tsan --output-on-failure -j $(JOBS) --timeout 600 -L concurrency

format: deps
	clang-format -i $(SOURCES)

format-check: deps
	clang-format --dry-run --Werror $(SOURCES)
