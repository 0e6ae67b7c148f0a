# qrv_library(<folder> [PUBLIC t...] [PRIVATE t...])
#   One static library per source folder under src/, named qrv_<folder with / as _>, made of
#   every source below the folder, so adding a file or a backend subfolder needs no edit here.
#   A folder without sources yet is an interface over its PUBLIC links; its PRIVATE ones wait
#   for its first source.
function(qrv_library folder)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  string(REPLACE "/" "_" name "qrv_${folder}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
  endif()
endfunction()

# qrv_test_environment(<kind> <variable>)
#   The environment a test runs in, as the launcher sets it (the GoogleTest listing too), for the
#   kind "plain" or "gl". The switches read once per process stay unset unless a run sets them. GL
#   tests open the SDL window, each on an X server of its own (tests/support/own-display); a test
#   installs the window it runs on.
function(qrv_test_environment kind variable)
  set(env -u VORLAN_MAP_BATCH -u VORLAN_SPRITE_ATLAS -u VORLAN_TEXTURE_BUDGET_MS -u VORLAN_TEXTURE_PRELOAD
    -u VORLAN_EFFECT_CACHE -u VORLAN_ITEM_CACHE
    ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 QRV_HEADLESS=1)
  if(kind STREQUAL "gl")
    # llvmpipe's linear rasterizer (Mesa 22.3) mixes up the channels of plain colour fills in
    # scenes that begin after a read-back of the screen; its general path draws them right
    list(APPEND env SDL_VIDEODRIVER=x11 LP_PERF=no_rast_linear ${CMAKE_SOURCE_DIR}/tests/support/own-display)
  endif()
  set(${variable} ${env} PARENT_SCOPE)
endfunction()

# qrv_test_program(<target> <kind> SOURCES f... [DEPS t...] [LABELS l...])
#   One test executable of the given kind (see qrv_test_environment) over qrv_test_support and
#   GoogleTest, which it takes precompiled from there. CMake 3.25 cuts a list-valued property of
#   discovered tests apart, and of an ENVIRONMENT only the first variable took effect: the
#   environment comes from the launcher instead, which runs both the listing of the tests and
#   each test. The labels are kept for the runs that qrv_test_run declares.
function(qrv_test_program target kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} qrv_test_support GTest::gtest_main)
  target_precompile_headers(${target} REUSE_FROM qrv_test_support)
  qrv_test_environment(${kind} env)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${env}")
  set(labels ${ARG_LABELS})
  if(kind STREQUAL "gl")
    list(APPEND labels gl)
  endif()
  set_property(TARGET ${target} PROPERTY QRV_TEST_LABELS ${labels})
endfunction()

# qrv_tests(<folder> [DEPS t...] [LABELS l...] [APART <Name>Test...] [RUNS <Name>Test...])
#   The tests of one folder, tests/<folder>/*Test.cpp, in one executable per kind of
#   environment, so a file dropped into the folder needs no edit here: <folder>_tests holds the
#   headless ones and <folder>_gl_tests the files named *GLTest.cpp, which need an OpenGL context
#   and carry the ctest label "gl" (run under Xvfb). LABELS gives every test of the folder more
#   labels. ctest still lists and runs each case on its own (each GL case on an X server of its
#   own). The files of one executable share it: what one file keeps to itself sits in an
#   anonymous namespace (scripts/check-test-names.py). APART names the files that set up at
#   start what a library reads once per process (the sound library's backend): each is an
#   executable of its own, <folder>_<Name>Test, its cases listed as the others are. RUNS names
#   the files whose cases depend on such a switch of the environment: each is an executable of its
#   own too, run only as qrv_test_run declares.
function(qrv_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;APART;RUNS" ${ARGN})
  string(REPLACE "/" "_" prefix "${folder}")
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*Test.cpp)
  set(programs)
  foreach(file ${files})
    get_filename_component(base ${file} NAME_WE)
    set(kind plain)
    set(target ${prefix}_tests)
    if(base MATCHES "GLTest$")
      set(kind gl)
      set(target ${prefix}_gl_tests)
    endif()
    if(base IN_LIST ARG_RUNS OR base IN_LIST ARG_APART)
      set(target ${prefix}_${base})
    endif()
    if(NOT target IN_LIST programs)
      list(APPEND programs ${target})
      set(${target}_kind ${kind})
      set(${target}_files)
    endif()
    list(APPEND ${target}_files ${file})
  endforeach()
  foreach(target ${programs})
    qrv_test_program(${target} ${${target}_kind} SOURCES ${${target}_files} DEPS ${ARG_DEPS} LABELS ${ARG_LABELS})
    string(REPLACE "${prefix}_" "" base ${target})
    if(base IN_LIST ARG_RUNS)
      continue()
    endif()
    # the rows of table tests are listed by their names, not by the bytes of the row
    get_target_property(labels ${target} QRV_TEST_LABELS)
    if(labels)
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES LABELS "${labels}")
    else()
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
    endif()
  endforeach()
endfunction()

# qrv_test_run(<folder> <Name>Test <run> CASES <filter> [ENV VAR=value...])
#   One run of an executable named in RUNS of qrv_tests, the ctest test <folder>_<Name>Test.<run>:
#   the whole executable in the folder's test environment plus the values given, its cases
#   limited to those that hold under them (a GoogleTest filter). A run that selects no case fails.
function(qrv_test_run folder test run)
  cmake_parse_arguments(ARG "" "CASES" "ENV" ${ARGN})
  string(REPLACE "/" "_" prefix "${folder}")
  set(exe ${prefix}_${test})
  get_target_property(launcher ${exe} CROSSCOMPILING_EMULATOR)
  get_target_property(labels ${exe} QRV_TEST_LABELS)
  add_test(NAME ${exe}.${run} COMMAND ${launcher} ${ARG_ENV} $<TARGET_FILE:${exe}> --gtest_filter=${ARG_CASES})
  set_tests_properties(${exe}.${run} PROPERTIES FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
  if(labels)
    set_tests_properties(${exe}.${run} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# qrv_bench(<name> <source> [DEPS t...])
function(qrv_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${source})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# qrv_fuzz(<name> <source> [DEPS t...])
function(qrv_fuzz name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${source})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
endfunction()
