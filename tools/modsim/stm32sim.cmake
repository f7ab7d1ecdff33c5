# A module held in its boot loader for the serial firmware upgrade: the boot-loader protocol without
# I/O in a library the tests link, and the program tarvo-stm32sim that puts it on a pseudo-terminal.
add_library(tarvo_stm32sim_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Stm32BootLoader.h ${CMAKE_CURRENT_LIST_DIR}/Stm32BootLoader.cpp)
target_include_directories(tarvo_stm32sim_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tarvo_stm32sim_core PUBLIC Qt6::Core)

add_executable(tarvo-stm32sim
  ${CMAKE_CURRENT_LIST_DIR}/stm32sim_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Stm32PtyTarget.h ${CMAKE_CURRENT_LIST_DIR}/Stm32PtyTarget_unix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlashImageFile.h ${CMAKE_CURRENT_LIST_DIR}/FlashImageFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PtyLine.h ${CMAKE_CURRENT_LIST_DIR}/PtyLine_unix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuitSignals.h ${CMAKE_CURRENT_LIST_DIR}/QuitSignals_unix.cpp
)
# tarvo_modsim_core for the line pacer.
target_link_libraries(tarvo-stm32sim PRIVATE tarvo_stm32sim_core tarvo_modsim_core)
