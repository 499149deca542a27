# Small helpers so that every module's CMakeLists stays a plain source list.

# tarbell_add_test(NAME SOURCES a.cpp b.cpp LIBS kesto_xml ... [LABELS l ...])
# One GoogleTest executable per module; its cases are listed when ctest runs,
# so building never runs a test binary.
function(tarbell_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} tarbell_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    set(labels unit)
    if(T_LABELS)
        set(labels ${T_LABELS})
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
        PROPERTIES LABELS "${labels}"
                   ENVIRONMENT "KESTO_NO_CRASH_HANDLER=1")
endfunction()

# tarbell_add_fuzzer(NAME SOURCES x.cpp LIBS ... CORPUS dir)
# With TARBELL_FUZZ the target is a libFuzzer binary and ctest runs it for a
# short fixed time (label "fuzz"); otherwise it is linked with a replay driver
# and ctest feeds it every file of its corpus, so regressions stay covered.
function(tarbell_add_fuzzer name)
    cmake_parse_arguments(F "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
    if(NOT F_SECONDS)
        set(F_SECONDS 20)
    endif()
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    if(TARBELL_FUZZ)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set(work ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
        add_test(NAME ${name}
            COMMAND ${CMAKE_COMMAND} -E env KESTO_NO_CRASH_HANDLER=1
                    ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DSEED=${F_CORPUS}
                    -DWORK=${work} -DSECONDS=${F_SECONDS}
                    -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake)
    else()
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
        add_test(NAME ${name} COMMAND ${name} ${F_CORPUS})
    endif()
    set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
