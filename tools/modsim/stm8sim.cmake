# A module held in its STM8 boot loader: the protocol without I/O in a library the tests link, and
# the program tarvo-stm8sim that puts it on a pseudo-terminal.
add_library(tarvo_stm8sim_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Stm8BootLoader.h ${CMAKE_CURRENT_LIST_DIR}/Stm8BootLoader.cpp)
target_include_directories(tarvo_stm8sim_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# tarvo_modsim_core for the reply pieces and the line pacer.
target_link_libraries(tarvo_stm8sim_core PUBLIC Qt6::Core tarvo_modsim_core)

add_executable(tarvo-stm8sim
  ${CMAKE_CURRENT_LIST_DIR}/stm8sim_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Stm8PtyTarget.h ${CMAKE_CURRENT_LIST_DIR}/Stm8PtyTarget_unix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlashImageFile.h ${CMAKE_CURRENT_LIST_DIR}/FlashImageFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PtyLine.h ${CMAKE_CURRENT_LIST_DIR}/PtyLine_unix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuitSignals.h ${CMAKE_CURRENT_LIST_DIR}/QuitSignals_unix.cpp
)
target_link_libraries(tarvo-stm8sim PRIVATE tarvo_stm8sim_core)
