# tarvo_add_test(<name> SOURCES <files...> LIBS <targets...> LABEL <unit|serial|net|gui> [TIMEOUT <s>])
#
# Builds one Qt Test executable and registers it with CTest. Every test runs on the offscreen
# platform, in a fresh temporary folder of its own (its working directory, TMPDIR and XDG_DATA_HOME), so tests
# never see each other's files nor the developer's settings. Each executable also has a folder of
# its own, because the window keeps files beside its program (Language.ini). The test code finds
# the source tree and the program folder through TARVO_SOURCE_DIR and TARVO_BIN_DIR.
function(tarvo_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "tarvo_add_test(${name}): LABEL is required")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    TARVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TARVO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${name})
  set(work ${CMAKE_BINARY_DIR}/test-work/${name})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DWORK=${work} -DEXE=$<TARGET_FILE:${name}>
                   -P ${PROJECT_SOURCE_DIR}/cmake/RunInFreshDir.cmake)
  set_tests_properties(${name} PROPERTIES
    LABELS ${T_LABEL}
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TMPDIR=${work};XDG_DATA_HOME=${work}/data")
endfunction()
