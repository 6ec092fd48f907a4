# Helpers shared by every folder of the suite.

# cansuite_add_subfolders(<folder>)
# Adds <folder>/<area> for every area (tests/utility, bench/adapterdata, ...)
# that has a CMakeLists.txt, in the order of the deliverables' layers.
function(cansuite_add_subfolders folder)
    foreach(area platform utility adapterdata framework kerneldriver deviceprotocol parsers candriver analyser apps)
        if(EXISTS ${PROJECT_SOURCE_DIR}/${folder}/${area}/CMakeLists.txt)
            add_subdirectory(${PROJECT_SOURCE_DIR}/${folder}/${area} ${CMAKE_BINARY_DIR}/${folder}/${area})
        endif()
    endforeach()
endfunction()

# cansuite_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark program; benchmarks are run by hand, never by CTest.
function(cansuite_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# cansuite_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>
#                     [FIXTURES <folder>/*<suffix>...])
# A libFuzzer target; scripts/fuzz.sh runs each for a bounded time.
# In the ordinary build (no libFuzzer) the same sources become a replay
# program that feeds the target every kept input, registered with CTest as
# replay_<name>: the seed corpus fuzz/<area>/corpus/<short> and the inputs
# that once found a fault, fuzz/<area>/regressions/<short> (<short> is the
# name without "fuzz_").
# FIXTURES names folders of the tests' fixtures, from the top of the tree,
# each with the suffix of the files the target reads ("tests/x/*.blf", either
# case): the replay and the fuzz run's seeds take every such file found there
# when they run, so a fixture kept once under tests/ also seeds the fuzzing.
function(cansuite_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FIXTURES" ${ARGN})
    set(fixtures)
    foreach(pattern IN LISTS ARG_FIXTURES)
        get_filename_component(folder ${PROJECT_SOURCE_DIR}/${pattern} DIRECTORY)
        if(NOT IS_DIRECTORY ${folder} OR NOT pattern MATCHES "/\\*[^/*]+$")
            message(FATAL_ERROR "${name}: FIXTURES ${pattern} is no <folder>/*<suffix> of the tree")
        endif()
        list(APPEND fixtures ${PROJECT_SOURCE_DIR}/${pattern})
    endforeach()
    if(CANSUITE_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        # Where the target's kept inputs live, and the fixtures it is also
        # fed (one pattern a line), for scripts/fuzz.sh.
        file(WRITE ${CMAKE_BINARY_DIR}/fuzz-areas/${name} "${CMAKE_CURRENT_SOURCE_DIR}")
        list(JOIN fixtures "\n" lines)
        file(WRITE ${CMAKE_BINARY_DIR}/fuzz-fixtures/${name} "${lines}")
    else()
        add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
        target_compile_definitions(${name} PRIVATE REPLAY_TARGET="${name}")
        string(REGEX REPLACE "^fuzz_" "" short ${name})
        add_test(NAME replay_${name}
                 COMMAND ${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${short}
                                 ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${short} ${fixtures})
        set_tests_properties(replay_${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:fast_unwind_on_malloc=0;UBSAN_OPTIONS=print_stacktrace=1:abort_on_error=1"
            LABELS replay
            TIMEOUT 120)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# cansuite_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable registered with CTest. Every test runs headless on
# the offscreen platform and gets a private HOME, so no test reads or writes
# the user's own settings.
# Under LeakSanitizer each allocation records its stack the fast way (frame
# pointers): the exact way cost a test of many allocations most of its time,
# and the suppressions need no more (see cmake/lsan.supp).
function(cansuite_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
    # Helpers shared by several test programs.
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    file(MAKE_DIRECTORY ${home})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "HOME=${home};QT_QPA_PLATFORM=offscreen;CANSUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1"
        TIMEOUT 300)
endfunction()

# cansuite_autogen_follow_areas(<target>)
# For a library whose area subfolders add its sources: AUTOMOC and AUTOUIC run
# again in an existing build tree only when a list file of the target's own
# folder changes, not when an area's list does. Makes the areas' lists and a
# record of the target's sources (rewritten only when they change) count as
# the folder's own, so headers and forms a merge adds are moc'ed and uic'ed.
# Call it after the areas are added.
function(cansuite_autogen_follow_areas target)
    get_directory_property(areas SUBDIRECTORIES)
    foreach(area IN LISTS areas)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${area}/CMakeLists.txt)
    endforeach()
    get_target_property(sources ${target} SOURCES)
    set(record ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    file(CONFIGURE OUTPUT ${record} CONTENT "@sources@\n" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${record})
endfunction()
