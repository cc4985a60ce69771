# Shared build rules of the suite.

# A macro, so a folder's PARENT_SCOPE settings reach the folder that added it.
macro(qm_add_folder dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# Warnings are errors where the code is checked: scripts/build, and so CI,
# turns this on. A packager's or a user's own build only reports them, so a
# newer compiler's new warning does not stop it.
option(QM_WERROR "Treat compiler warnings as errors" OFF)
set(QM_WARNINGS -Wall -Wextra)
if(QM_WERROR)
  list(APPEND QM_WARNINGS -Werror)
endif()

# The default optimised build is a Release build (-O3) with line tables:
# enough for stack traces and the sanitizers' reports at a fraction of full
# debug information's compile and link time (a Debug build has it all). At
# the same level as Release, the warnings only -O3 raises show in CI too.
add_compile_options("$<$<CONFIG:RelWithDebInfo>:-O3;-g1>")

if(QM_SANITIZE AND QM_TSAN)
  message(FATAL_ERROR "QM_SANITIZE and QM_TSAN cannot be combined")
endif()
# The sanitizers' instrumentation makes GCC report maybe-uninitialized values
# inside the standard library (std::function in std::regex) that are not.
if(QM_SANITIZE)
  # -O1: the checks need no more optimisation, and the instrumented tree,
  # the larger of the two, builds much faster than at -O2.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
                      -Wno-maybe-uninitialized $<$<CONFIG:RelWithDebInfo>:-O1>)
  add_link_options(-fsanitize=address,undefined)
  # Instrumented position-independent executables carry over a million
  # relative relocations (the sanitizers' metadata) that every test process
  # applies at its start; at a fixed address a test starts in about two
  # thirds of the CPU time, and the suite starts some two thousand of them.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(QM_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=thread)
endif()

# The sanitizer tree compiles its sources in unity batches, several sources
# as one file, parsing the headers they share once per batch; the normal
# tree compiles every source alone, so a missing include still fails there.
option(QM_UNITY "Compile the sanitizer tree in unity batches" ON)
set(QM_UNITY_BATCH 8 CACHE STRING "Sources per unity file")
if(QM_UNITY AND QM_SANITIZE)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH})
  # A fixture in a test file's anonymous namespace is no fault when the file
  # is one of a batch (the warning is meant for headers).
  add_compile_options(-Wno-subobject-linkage)
endif()

# Keeps sources of a target out of its unity batches (paths from the source
# root): for sources whose file-local names repeat another's of the target.
function(qm_compile_alone target)
  if(TARGET ${target})
    set(files ${ARGN})
    list(TRANSFORM files PREPEND ${PROJECT_SOURCE_DIR}/)
    set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# Our own code: warnings are errors, and the source root is the include root
# (#include "platform/base/Types.h").
function(qm_target_defaults target)
  target_compile_options(${target} PRIVATE ${QM_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# An in-process server or resource module: hidden symbols, only its entry
# points exported (QM_EXPORT), loaded at run time with LoadLibrary.
function(qm_add_module target)
  add_library(${target} MODULE ${ARGN})
  qm_target_defaults(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE qmplatform)
endfunction()

# A test executable for one area. The CTest label is the area; every test
# runs in its own process with its own system root (see tests/support) and a
# small time scale unless it sets its own. Test names are GoogleTest's own
# (a parameterised case is named by its generator, never by a dump of its
# value), so they are the same in every build. Suites named ...Child hold the
# other side of a two-process test: the parent starts them with a filter, so
# they are not tests of their own and stay out of the test list.
set(QM_TEST_TIME_SCALE 0.02)
# The limit on a test, which the test main keeps (tests/support/TestWatchdog:
# a test that hangs prints its threads' stacks), and CTest's own above it,
# leaving time for those stacks before CTest kills the test.
set(QM_TEST_LIMIT 120)
set(QM_TEST_TIMEOUT 150)
function(qm_add_test_exe target label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  qm_target_defaults(${target})
  # Instrumented test files compile in half the time unoptimised; the code
  # under test keeps the sanitizer tree's level, and the checks are the same.
  if(QM_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  target_link_libraries(${target} PRIVATE qmtestsupport ${T_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*Child.*"
    NO_PRETTY_VALUES
    PROPERTIES LABELS ${label} TIMEOUT ${QM_TEST_TIMEOUT}
               ENVIRONMENT "QM_TIME_SCALE=${QM_TEST_TIME_SCALE};QM_HEADLESS=1;QM_TEST_LIMIT=${QM_TEST_LIMIT}")
endfunction()

# Runs the cases of test program `target` that `filter` names once more
# under qm-without-calls, as on a kernel without the newer calls the
# platform might reach for (futex_waitv, pidfd_open): refused as a kernel
# without them does (ENOSYS) and as a sandbox does (EPERM).
function(qm_add_older_kernel_tests target label filter)
  foreach(refusal ENOSYS=38 EPERM=1)
    string(REPLACE "=" ";" pair ${refusal})
    list(GET pair 0 name)
    list(GET pair 1 number)
    set(test "WithoutNewerCalls/${name}.${target}")
    add_test(NAME ${test}
             COMMAND qm-without-calls ${number} futex_waitv,pidfd_open $<TARGET_FILE:${target}>
                     "--gtest_filter=${filter}")
    set_tests_properties(${test} PROPERTIES LABELS ${label} TIMEOUT ${QM_TEST_TIMEOUT}
      ENVIRONMENT "QM_TIME_SCALE=${QM_TEST_TIME_SCALE};QM_HEADLESS=1;QM_TEST_LIMIT=${QM_TEST_LIMIT}")
  endforeach()
endfunction()

# Compiles picture files (PNG or BMP) into a target for its resource tables:
# each file becomes `extern const unsigned char <symbol>[]` with
# `extern const unsigned int <symbol>Size`, the symbol being the file's name
# with every character that is no letter or digit made an underscore and
# "kImage_" in front ("arrow-up.bmp" gives kImage_arrow_up_bmp).
function(qm_embed_images target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_images.cpp)
  set(text "// Generated from the picture files of ${target}.\n")
  foreach(file ${ARGN})
    get_filename_component(path ${file} ABSOLUTE)
    get_filename_component(name ${file} NAME)
    string(MAKE_C_IDENTIFIER "kImage_${name}" symbol)
    file(READ ${path} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND text "extern const unsigned char ${symbol}[] = {${bytes}};\n")
    string(APPEND text "extern const unsigned int ${symbol}Size = ${size};\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  endforeach()
  file(WRITE ${out}.new "${text}")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  target_sources(${target} PRIVATE ${out})
endfunction()
