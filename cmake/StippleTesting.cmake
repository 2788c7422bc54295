# stipple_test(NAME SOURCES ... LIBS ... [LABELS ...] [SHARDS N])
# One GoogleTest executable run as one CTest test, or, with SHARDS, as N tests NAME_0 ...
# each running its share of the cases (GoogleTest's sharding), so that a long suite spreads
# over the cores. Labels: "window" marks the tests that also run under ThreadSanitizer,
# "x11" the ones that need an X server.
function(stipple_test name)
    cmake_parse_arguments(T "" "SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        STIPPLE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}"
        STIPPLE_BUILD_DIR="${CMAKE_BINARY_DIR}")
    set(environment "")
    if(STIPPLE_SANITIZE MATCHES address)
        # What libraries built without the leak checker keep is theirs (scripts/lsan.supp).
        list(APPEND environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp")
    endif()
    if(NOT T_SHARDS)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600)
        if(environment)
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
        endif()
        return()
    endif()
    math(EXPR last "${T_SHARDS} - 1")
    foreach(index RANGE ${last})
        set(shard_environment ${environment} GTEST_TOTAL_SHARDS=${T_SHARDS}
            GTEST_SHARD_INDEX=${index})
        add_test(NAME ${name}_${index} COMMAND ${name})
        set_tests_properties(${name}_${index} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600
            ENVIRONMENT "${shard_environment}")
    endforeach()
endfunction()

# stipple_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target, built with STIPPLE_FUZZ.
function(stipple_fuzzer name)
    if(NOT STIPPLE_FUZZ)
        return()
    endif()
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    if(NOT TARGET fuzzers)
        add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers ${name})
endfunction()
