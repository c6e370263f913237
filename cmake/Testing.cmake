include(GoogleTest)

# copperleaf_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                     [RESOURCE_LOCK <resource>])
# One GoogleTest binary; its cases are discovered when ctest runs, so a
# sanitizer build does not run the binaries at build time. Cases holding the
# same RESOURCE_LOCK never run at the same time.
function(copperleaf_add_test)
    cmake_parse_arguments(T "" "NAME;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
    set(lock)
    if(T_RESOURCE_LOCK)
        set(lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
    # -pthread in every test, as in the shared precompiled header: a test
    # whose libraries bring it and one whose libraries do not may then share it.
    target_compile_options(${T_NAME} PRIVATE -pthread)
    target_precompile_headers(${T_NAME} REUSE_FROM copperleaf_test_pch)
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS "${T_LABELS}" ${lock}
        DISCOVERY_TIMEOUT 30)
endfunction()
