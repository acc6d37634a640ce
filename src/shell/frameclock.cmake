# The frame clock: real time between frames in units of 20 ms.
add_library(velmora_frameclock STATIC ${CMAKE_CURRENT_LIST_DIR}/FrameTimer.cpp)
target_link_libraries(velmora_frameclock PUBLIC velmora_platform_api)
