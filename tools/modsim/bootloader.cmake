# The boot-loader side of a networked module: protocol without I/O in a library the tests link, and
# the small program tarvo-bootsim that puts it on the network (Linux: it sends from 0.0.0.0 through a
# raw packet socket).
if(NOT UNIX)
  return()
endif()
add_library(tarvo_bootloader_core STATIC ${CMAKE_CURRENT_LIST_DIR}/bootloader.h ${CMAKE_CURRENT_LIST_DIR}/bootloader.cpp)
target_include_directories(tarvo_bootloader_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tarvo_bootloader_core PUBLIC tarvo_netupgrade Qt6::Core Qt6::Network)

add_executable(tarvo-bootsim
  ${CMAKE_CURRENT_LIST_DIR}/bootloader_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bootloader_frontend.h ${CMAKE_CURRENT_LIST_DIR}/bootloader_frontend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bootloader_thread.h ${CMAKE_CURRENT_LIST_DIR}/bootloader_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bootloader_fetch.h ${CMAKE_CURRENT_LIST_DIR}/bootloader_fetch_unix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bootloader_raw.h ${CMAKE_CURRENT_LIST_DIR}/bootloader_raw_unix.cpp
)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(tarvo-bootsim PRIVATE tarvo_bootloader_core tarvo_sim_quit OpenSSL::Crypto)
