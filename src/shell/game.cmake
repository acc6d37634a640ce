# The game's life cycle (start-up, frame, shut-down) on the platform interfaces.
add_library(velmora_game STATIC ${CMAKE_CURRENT_LIST_DIR}/GameProgram.cpp)
target_link_libraries(velmora_game PUBLIC velmora_assets velmora_settings velmora_frameclock velmora_input
                                          velmora_render velmora_platform_api)

# The game program on the real platform.
if(TARGET velmora_platform)
  add_executable(game ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(game PRIVATE velmora_game velmora_platform)
endif()
