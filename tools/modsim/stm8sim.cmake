# A module held in its STM8 boot loader: the protocol without I/O in a library the tests link, and
# the program tarvo-stm8sim that puts it on a pseudo-terminal.
add_library(tarvo_stm8sim_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Stm8BootLoader.h ${CMAKE_CURRENT_LIST_DIR}/Stm8BootLoader.cpp)
target_include_directories(tarvo_stm8sim_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tarvo_stm8sim_core PUBLIC tarvo_serialboot_core)

add_executable(tarvo-stm8sim
  ${CMAKE_CURRENT_LIST_DIR}/stm8sim_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Stm8PtyTarget.h ${CMAKE_CURRENT_LIST_DIR}/Stm8PtyTarget.cpp
)
target_link_libraries(tarvo-stm8sim PRIVATE tarvo_stm8sim_core tarvo_serialboot_pty)
