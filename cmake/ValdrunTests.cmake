# Where and how the test programs run.

set(VALDRUN_TEST_RUNNERS ${PROJECT_SOURCE_DIR}/Valdrun/tests)

# valdrun_add_test_passes(<program> PASSES <pass>...
#                         [BUSES DBUSMOCK|PRIVATE_AVAHI]
#                         [ENVIRONMENT <k=v>...]
#                         [OFFSCREEN_ENVIRONMENT <k=v>...] [DISPLAY_ENVIRONMENT <k=v>...]
#                         [OFFSCREEN_ENVIRONMENT_MODIFICATION <m>...] [DISPLAY_ENVIRONMENT_MODIFICATION <m>...]
#                         [TIMEOUT <seconds>] [SKIP_RETURN_CODE <code>])
# Runs a test program in each of the passes listed:
#   OFFSCREEN    the offscreen platform, which draws with Qt Quick's software
#                scene graph (test <program>);
#   OPENGL       an X display of its own that draws with OpenGL, as users'
#                desktops do (tests/run-on-gl-display.sh; test <program>OnGL);
#   DARK_PLASMA  that display as a Plasma user with Breeze Dark has it
#                (tests/run-on-dark-plasma.sh; test <program>OnDarkPlasma).
# A program's only pass is named as the program.
# BUSES: the program runs on private session and system buses of its own
# (tests/run-with-dbusmock.sh), or in a private loopback-only network where
# it may start avahi-daemon (tests/run-with-private-avahi.sh; skipped without
# root). ENVIRONMENT holds in every pass; the OFFSCREEN_ and DISPLAY_ lists
# only in the offscreen pass or in those on the X display.
# Its words, for the functions that hand them on.
set(VALDRUN_TEST_PASSES_VALUE_WORDS BUSES TIMEOUT SKIP_RETURN_CODE)
set(VALDRUN_TEST_PASSES_LIST_WORDS PASSES ENVIRONMENT OFFSCREEN_ENVIRONMENT DISPLAY_ENVIRONMENT
  OFFSCREEN_ENVIRONMENT_MODIFICATION DISPLAY_ENVIRONMENT_MODIFICATION)
function(valdrun_add_test_passes program)
  cmake_parse_arguments(ARG "" "${VALDRUN_TEST_PASSES_VALUE_WORDS}" "${VALDRUN_TEST_PASSES_LIST_WORDS}" ${ARGN})
  if(NOT ARG_PASSES OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "valdrun_add_test_passes(${program}): PASSES missing, or unknown words: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(command $<TARGET_FILE:${program}>)
  if(ARG_BUSES STREQUAL "DBUSMOCK")
    list(PREPEND command ${VALDRUN_TEST_RUNNERS}/run-with-dbusmock.sh)
  elseif(ARG_BUSES STREQUAL "PRIVATE_AVAHI")
    list(PREPEND command ${VALDRUN_TEST_RUNNERS}/run-with-private-avahi.sh)
    # The runner's skip, where the namespaces cannot be made.
    set(ARG_SKIP_RETURN_CODE 77)
  elseif(ARG_BUSES)
    message(FATAL_ERROR "valdrun_add_test_passes(${program}): BUSES takes DBUSMOCK or PRIVATE_AVAHI")
  endif()
  list(LENGTH ARG_PASSES count)
  foreach(pass IN LISTS ARG_PASSES)
    if(pass STREQUAL "OFFSCREEN")
      set(suffix "")
      set(runner)
      set(environment "QT_QPA_PLATFORM=offscreen" ${ARG_ENVIRONMENT} ${ARG_OFFSCREEN_ENVIRONMENT})
      set(modification ${ARG_OFFSCREEN_ENVIRONMENT_MODIFICATION})
    elseif(pass STREQUAL "OPENGL")
      set(suffix "OnGL")
      set(runner ${VALDRUN_TEST_RUNNERS}/run-on-gl-display.sh)
      set(environment ${ARG_ENVIRONMENT} ${ARG_DISPLAY_ENVIRONMENT})
      set(modification ${ARG_DISPLAY_ENVIRONMENT_MODIFICATION})
    elseif(pass STREQUAL "DARK_PLASMA")
      set(suffix "OnDarkPlasma")
      set(runner ${VALDRUN_TEST_RUNNERS}/run-on-dark-plasma.sh)
      set(environment ${ARG_ENVIRONMENT} ${ARG_DISPLAY_ENVIRONMENT})
      set(modification ${ARG_DISPLAY_ENVIRONMENT_MODIFICATION})
    else()
      message(FATAL_ERROR "valdrun_add_test_passes(${program}): unknown pass ${pass}")
    endif()
    if(count EQUAL 1)
      set(suffix "")
    endif()
    set(test ${program}${suffix})
    add_test(NAME ${test} COMMAND ${runner} ${command})
    if(environment)
      set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
    endif()
    if(modification)
      set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "${modification}")
    endif()
    if(ARG_TIMEOUT)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(ARG_SKIP_RETURN_CODE)
      set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE ${ARG_SKIP_RETURN_CODE})
    endif()
  endforeach()
endfunction()

# valdrun_add_benchmark(<program> [NO_LEAK_CHECK])
# Runs a Google Benchmark program once, briefly, as the test <program>: a
# tiny minimum time, and at most two iterations of a benchmark of a fixed
# count (core/benchmarks/BriefRun.h). It fails on a crash, a sanitizer's
# report or a benchmark's error, never on a figure: the figures are measured
# by hand on a release build. NO_LEAK_CHECK: a program that draws Qt Quick
# windows, also on OpenGL, whose leaks the view tests look for instead (Qt's
# own would need the slow unwinder, which hangs inside Mesa's code).
function(valdrun_add_benchmark program)
  cmake_parse_arguments(ARG "NO_LEAK_CHECK" "" "" ${ARGN})
  add_test(NAME ${program} COMMAND ${program} --benchmark_min_time=0.001)
  set_tests_properties(${program} PROPERTIES
    ENVIRONMENT "VALDRUN_BENCHMARK_ITERATIONS=2"
    FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
    TIMEOUT 600)
  if(ARG_NO_LEAK_CHECK)
    set_tests_properties(${program} PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
  endif()
endfunction()
