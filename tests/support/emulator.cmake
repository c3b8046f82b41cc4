# The DMX interface emulator: a library for the tests and the stand-alone
# tarvelin-emulator that ./run.sh --emulator starts. Built also when the
# tests are not.
add_library(tv_dmx_emulator STATIC ${CMAKE_CURRENT_LIST_DIR}/dmx_emulator.cpp)
target_include_directories(tv_dmx_emulator PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tv_dmx_emulator PUBLIC tv_serial Qt6::Core util)

add_executable(tarvelin-emulator ${CMAKE_CURRENT_LIST_DIR}/emulator_main.cpp)
target_link_libraries(tarvelin-emulator PRIVATE tv_dmx_emulator)
