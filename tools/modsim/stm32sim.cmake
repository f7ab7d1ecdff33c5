# A module held in its boot loader for the serial firmware upgrade: the boot-loader protocol without
# I/O in a library the tests link, and the program tarvo-stm32sim that puts it on a pseudo-terminal.
add_library(tarvo_stm32sim_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Stm32BootLoader.h ${CMAKE_CURRENT_LIST_DIR}/Stm32BootLoader.cpp)
target_include_directories(tarvo_stm32sim_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tarvo_stm32sim_core PUBLIC tarvo_serialboot_core)

add_executable(tarvo-stm32sim ${CMAKE_CURRENT_LIST_DIR}/stm32sim_main.cpp)
target_link_libraries(tarvo-stm32sim PRIVATE tarvo_stm32sim_core tarvo_serialboot_pty)
