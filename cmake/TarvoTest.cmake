# tarvo_add_test(<name> SOURCES <files...> LIBS <targets...> LABEL <unit|serial|net|gui> [TIMEOUT <s>]
#                [SCREENS <WxH...>] [THREADS])
#
# Builds one Qt Test executable and registers it with CTest. Its name is <folder>_<topic>: the test
# folder it is declared in and a lower-case topic, so that ctest -R '^<folder>_' runs a folder.
# Every test runs on the offscreen platform, on a laptop's 1366x768 screen, in a fresh temporary
# folder of its own (its working directory, TMPDIR and XDG_DATA_HOME), so tests never see each
# other's files nor the developer's settings. Each executable also has a folder of
# its own, because the window keeps files beside its program (Language.ini). The test code finds
# the source tree and the program folder through TARVO_SOURCE_DIR and TARVO_BIN_DIR.
#
# With SCREENS, the executable is registered once per screen size, as <name>_<WxH>, each run on an
# offscreen screen of that size whose windows have frames. The runs share the executable's folder,
# so they take turns.
#
# THREADS marks a test in which more than one thread runs, in the test or in a program it starts (the
# records writer, the fleet's units, the TFTP transfers, the simulators): it also gets the label
# "threads", which chooses the tests of ./run test-tsan.
function(tarvo_add_test name)
  cmake_parse_arguments(T "THREADS" "LABEL;TIMEOUT" "SOURCES;LIBS;SCREENS" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "tarvo_add_test(${name}): LABEL is required")
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT name MATCHES "^${folder}_[a-z0-9_]+$")
    message(FATAL_ERROR "tarvo_add_test(${name}): a test in tests/${folder} is named ${folder}_<lower-case topic>")
  endif()
  if(T_THREADS)
    list(APPEND T_LABEL threads)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    TARVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TARVO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${name})
  if(NOT T_SCREENS)
    tarvo_screen_config(config 1366x768 false)
    tarvo_register_test(${name} ${name} offscreen:configfile=${config})
    return()
  endif()
  foreach(screen ${T_SCREENS})
    tarvo_screen_config(config ${screen} true)
    tarvo_register_test(${name}_${screen} ${name} offscreen:configfile=${config})
    set_tests_properties(${name}_${screen} PROPERTIES RESOURCE_LOCK ${name})
  endforeach()
endfunction()

# Writes the offscreen platform's description of one screen of the size WxH, its windows with or
# without frames, and sets out_var to the file's path.
function(tarvo_screen_config out_var screen frames)
  string(REPLACE "x" ";" size ${screen})
  list(GET size 0 width)
  list(GET size 1 height)
  set(config ${CMAKE_BINARY_DIR}/test-screens/${screen}-frames-${frames}.json)
  file(WRITE ${config} "{ \"windowFrameMargins\": ${frames}, \"screens\": [ { \"name\": \"${screen}\", "
                       "\"x\": 0, \"y\": 0, \"width\": ${width}, \"height\": ${height}, "
                       "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n")
  set(${out_var} ${config} PARENT_SCOPE)
endfunction()

# Registers the executable of target as the CTest test name on the given Qt platform.
function(tarvo_register_test name target platform)
  set(work ${CMAKE_BINARY_DIR}/test-work/${name})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DWORK=${work} -DEXE=$<TARGET_FILE:${target}>
                   -P ${PROJECT_SOURCE_DIR}/cmake/RunInFreshDir.cmake)
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};TMPDIR=${work};XDG_DATA_HOME=${work}/data")
endfunction()
