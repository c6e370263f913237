# COPPERLEAF_SANITIZE: empty, "address,undefined" or "thread". Applies to every
# target of the build folder, so a sanitizer build is a separate folder.
set(COPPERLEAF_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")

if(COPPERLEAF_SANITIZE)
    add_compile_options(-fsanitize=${COPPERLEAF_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${COPPERLEAF_SANITIZE})
    # GCC 12's flow analysis reports false "maybe uninitialized" warnings in
    # the standard library (std::regex, std::function) once sanitizers
    # instrument it; the normal build keeps the warning.
    add_compile_options(-Wno-maybe-uninitialized)
    # A sanitizer build exists to find faults, not to be fast: -O1 compiles
    # much faster than -O2 and keeps stacks close to the source, and line
    # tables are all a report needs.
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
        set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    endif()
endif()
