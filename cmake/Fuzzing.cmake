# COPPERLEAF_FUZZ: build the libFuzzer targets of fuzz/ (clang only). Every
# library of the build folder is then instrumented for coverage and built
# with AddressSanitizer + UndefinedBehaviorSanitizer, so a fuzzing build is a
# folder of its own (scripts/fuzz uses build-fuzz/). Off by default.
option(COPPERLEAF_FUZZ "Build the libFuzzer targets (clang; instruments every target)" OFF)

if(COPPERLEAF_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "COPPERLEAF_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
    endif()
    if(COPPERLEAF_SANITIZE)
        message(FATAL_ERROR "COPPERLEAF_FUZZ brings its own sanitizers; leave COPPERLEAF_SANITIZE empty")
    endif()
    set(COPPERLEAF_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined
        -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${COPPERLEAF_FUZZ_FLAGS})
    # -O1 and line tables: what fuzzing needs, and a build that takes
    # minutes less than -O2 with full debug information.
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
        set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
    endif()
    add_link_options(-fsanitize=address,undefined)
endif()
