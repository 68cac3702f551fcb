# Fuzz targets for the readers of outside input (profile imports, input scripts, scene and
# template files), built with clang's libFuzzer when clang can build fuzzers, and each run for a
# few seconds as a test. A longer run by hand, from the build folder:
#
#   build/debug/fuzz/fuzz_scene_file -max_total_time=600 -dict=tests/fuzz/scene_file.dict \
#       build/debug/fuzz/corpus-scene_file tests/fuzz/seeds/scene_file

option(CB_BUILD_FUZZ "Build and run the fuzz targets when clang with libFuzzer is installed" ON)
set(CB_FUZZ_SECONDS 4 CACHE STRING "Seconds each fuzz target runs as a test")
set(CB_FUZZ_JOBS 4 CACHE STRING "Parallel compile jobs of the fuzz build")

if(CB_BUILD_FUZZ)
  find_program(CB_FUZZ_CXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14)
  find_program(CB_FUZZ_CC NAMES clang clang-19 clang-18 clang-17 clang-16 clang-15 clang-14)
  set(CB_FUZZ_WORKS FALSE)
  if(CB_FUZZ_CXX AND CB_FUZZ_CC)
    set(probe ${CMAKE_BINARY_DIR}/fuzz-probe)
    file(WRITE ${probe}.cpp "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n")
    execute_process(COMMAND ${CB_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
                    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(CB_FUZZ_WORKS TRUE)
    endif()
  endif()
  if(NOT CB_FUZZ_WORKS)
    message(STATUS "fuzz targets: off (no clang that builds libFuzzer fuzzers)")
  else()
    message(STATUS "fuzz targets: built with ${CB_FUZZ_CXX}")
    include(ExternalProject)
    set(CB_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
    ExternalProject_Add(fuzz_targets
      SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
      BINARY_DIR ${CB_FUZZ_DIR}
      CMAKE_GENERATOR ${CMAKE_GENERATOR}
      CMAKE_ARGS -DCMAKE_CXX_COMPILER=${CB_FUZZ_CXX} -DCMAKE_C_COMPILER=${CB_FUZZ_CC} -DCMAKE_BUILD_TYPE=Debug
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${CB_FUZZ_DIR} --parallel ${CB_FUZZ_JOBS}
      BUILD_ALWAYS ON
      INSTALL_COMMAND "")
    foreach(name profile_import input_script scene_file native_content net_message)
      # New inputs found go to the build folder's corpus; the seeds in the source stay as they are.
      file(MAKE_DIRECTORY ${CB_FUZZ_DIR}/corpus-${name})
      # The network message reader takes what any peer sends: it gets a minute.
      set(seconds ${CB_FUZZ_SECONDS})
      if(name STREQUAL "net_message")
        set(seconds 60)
      endif()
      add_test(NAME fuzz_${name}
               COMMAND ${CB_FUZZ_DIR}/fuzz_${name} -max_total_time=${seconds} -timeout=20 -rss_limit_mb=3072
                       -print_final_stats=1 -dict=${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.dict
                       -artifact_prefix=${CB_FUZZ_DIR}/crash-${name}-
                       ${CB_FUZZ_DIR}/corpus-${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name})
      set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 300
                           ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endforeach()
  endif()
endif()
