# What the simulated serial boot loaders share: the common part of their protocol, its memory image,
# framing and reply (without I/O, for the tests), and the paced pseudo-terminal with the command line
# their programs put them on.
add_library(tarvo_serialboot_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BootLoaderCore.h ${CMAKE_CURRENT_LIST_DIR}/BootLoaderCore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BootLoaderFrames.h
  ${CMAKE_CURRENT_LIST_DIR}/BootMemory.h ${CMAKE_CURRENT_LIST_DIR}/BootMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialBootLoader.h ${CMAKE_CURRENT_LIST_DIR}/SerialBootLoader.cpp)
target_include_directories(tarvo_serialboot_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# tarvo_modsim_core for the reply pieces.
target_link_libraries(tarvo_serialboot_core PUBLIC Qt6::Core tarvo_modsim_core)

add_library(tarvo_serialboot_pty STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PacedPtyTarget.h ${CMAKE_CURRENT_LIST_DIR}/PacedPtyTarget_unix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BootSimCommandLine.h ${CMAKE_CURRENT_LIST_DIR}/BootSimCommandLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlashImageFile.h ${CMAKE_CURRENT_LIST_DIR}/FlashImageFile.cpp
)
# tarvo_modsim_core for the line pacer.
target_link_libraries(tarvo_serialboot_pty PUBLIC tarvo_serialboot_core tarvo_modsim_core tarvo_sim_pty)
