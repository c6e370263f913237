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
endif()
