# Registers a GoogleTest executable's tests with CTest in batches: one process
# runs a run of consecutive tests, and each test keeps its own CTest entry and
# name, which reports its result and output (batch/discover_tests.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_executable(varno_batch_result ${CMAKE_CURRENT_LIST_DIR}/BatchResult.cpp)
# Host scripts run with the host's Python: its path, not its imported target,
# which CMake would start through the emulator of a build for another processor.
set(VARNO_PYTHON ${Python3_EXECUTABLE})
list(JOIN VARNO_EMULATOR " " VARNO_EMULATOR_LINE)
# Under emulation every test runs with Mesa's softpipe: llvmpipe's code
# generator draws nothing there (docs/testing.md). The reporter starts once
# per test, so it is linked statically: the emulator then loads no libraries.
# Its programs run several times slower, so every time limit is three times as long.
set(VARNO_EMULATED_TEST_ENVIRONMENT "")
set(VARNO_TEST_TIME_SCALE 1)
if(VARNO_EMULATOR)
    set(VARNO_EMULATED_TEST_ENVIRONMENT GALLIUM_DRIVER=softpipe)
    set(VARNO_TEST_TIME_SCALE 3)
    target_link_options(varno_batch_result PRIVATE -static)
endif()
# The batch run and its reports, on a stand-in executable that crashes, hangs and fails.
add_test(NAME test_batches_self_test
    COMMAND ${VARNO_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/batches_test.py $<TARGET_FILE:varno_batch_result>
        "--emulator=${VARNO_EMULATOR_LINE}")

# A target's property VARNO_TESTS_ALONE (a regular expression) names the tests
# that run long enough to take a process each, beside the batches; its
# property VARNO_TESTS_ONLY, when set, the only tests registered, and
# VARNO_TEST_TIMEOUT the seconds each may run (300 when unset), and
# VARNO_TESTS_NOT_EMULATED those that cannot run under the emulator, which
# CTest then lists among the tests not run (docs/testing.md says why). Every batch
# costs what its tests took when last measured (tests/test_costs.txt, written
# by tests/batch/write_costs.py), so the longest start first.
set(VARNO_TEST_COSTS ${CMAKE_CURRENT_LIST_DIR}/../test_costs.txt)
function(varno_discover_test_batches target)
    set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches_include.cmake")
    add_dependencies(${target} varno_batch_result)
    # A new way of listing the tests lists them again.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/discover_tests.py
        ${VARNO_TEST_COSTS})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${VARNO_PYTHON} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/discover_tests.py
            --executable $<TARGET_FILE:${target}>
            --working-dir ${CMAKE_CURRENT_BINARY_DIR}
            --ctest-file ${ctest_file}
            --batch-dir ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}
            --runner ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_batch.py
            --reporter $<TARGET_FILE:varno_batch_result>
            "--alone=$<TARGET_PROPERTY:${target},VARNO_TESTS_ALONE>"
            "--only=$<TARGET_PROPERTY:${target},VARNO_TESTS_ONLY>"
            "--test-timeout=$<TARGET_PROPERTY:${target},VARNO_TEST_TIMEOUT>"
            --costs ${VARNO_TEST_COSTS}
            "--emulator=${VARNO_EMULATOR_LINE}"
            "--not-emulated=$<TARGET_PROPERTY:${target},VARNO_TESTS_NOT_EMULATED>"
            "--environment=${VARNO_EMULATED_TEST_ENVIRONMENT}"
            --time-scale=${VARNO_TEST_TIME_SCALE}
        BYPRODUCTS ${ctest_file}
        VERBATIM)
    file(WRITE ${include_file}
        "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
