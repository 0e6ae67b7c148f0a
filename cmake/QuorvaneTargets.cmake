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

# qrv_tests(<folder> [DEPS t...] [LABELS l...] [RUNS <Name>Test...])
#   The tests of one folder: each tests/<folder>/<Name>Test.cpp is its own executable
#   <folder>_<Name>Test, so one file's tests build and run alone. Files named
#   *GLTest.cpp need an OpenGL context and carry the ctest label "gl" (run under Xvfb); LABELS
#   gives every test of the folder more labels. RUNS names the executables whose cases depend on
#   what the program reads once per process (an environment switch): they are built here and run
#   only as qrv_test_run declares.
function(qrv_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;RUNS" ${ARGN})
  string(REPLACE "/" "_" prefix "${folder}")
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*Test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  foreach(file ${files})
    get_filename_component(base ${file} NAME_WE)
    set(exe ${prefix}_${base})
    add_executable(${exe} ${file} ${support})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${exe} PRIVATE
      QRV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
      QRV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # The switches read once per process stay unset unless a run sets them. GL tests open the
    # SDL window, each on an X server of its own (tests/support/own-display);
    # every other test gets the scripted window.
    set(env -u VORLAN_MAP_BATCH -u VORLAN_SPRITE_ATLAS -u VORLAN_TEXTURE_BUDGET_MS -u VORLAN_TEXTURE_PRELOAD
      ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 QRV_HEADLESS=1)
    set(labels ${ARG_LABELS})
    if(base MATCHES "GLTest$")
      list(APPEND labels gl)
      # llvmpipe's linear rasterizer (Mesa 22.3) mixes up the channels of plain colour fills in
      # scenes that begin after a read-back of the screen; its general path draws them right
      list(APPEND env SDL_VIDEODRIVER=x11 LP_PERF=no_rast_linear ${CMAKE_SOURCE_DIR}/tests/support/own-display)
    else()
      list(APPEND env QRV_WINDOW=null)
    endif()
    # CMake 3.25 cuts a list-valued property of discovered tests apart, and of an ENVIRONMENT only
    # the first variable took effect: the environment comes from the launcher instead, which runs
    # both the listing of the tests and each test.
    set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${env}")
    set_property(TARGET ${exe} PROPERTY QRV_TEST_LABELS ${labels})
    if(base IN_LIST ARG_RUNS)
      continue()
    endif()
    if(labels)
      gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${labels}")
    else()
      gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST)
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
