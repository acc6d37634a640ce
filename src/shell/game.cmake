# The game's life cycle (start-up, frame, shut-down), its front-end flow and battle frame, on
# the platform interfaces.
if(TARGET velmora_frontend AND TARGET velmora_audio)
  add_library(velmora_game STATIC
    ${CMAKE_CURRENT_LIST_DIR}/GameProgram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrontEndFlow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MapPreview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BattleFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PadControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReplayFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReplayScreen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetScreen.cpp)
  target_link_libraries(velmora_game PUBLIC velmora_frontend velmora_game_battle velmora_assets velmora_settings
                                            velmora_frameclock velmora_device_check velmora_input velmora_render
                                            velmora_audio velmora_battle velmora_replay velmora_replay_file
                                            velmora_net_transport velmora_net_battle
                                            velmora_world velmora_platform_api)

  # The game's command line and the check of its battlefield before the window opens.
  add_library(velmora_game_command_line STATIC ${CMAKE_CURRENT_LIST_DIR}/GameCommandLine.cpp)
  target_link_libraries(velmora_game_command_line PUBLIC velmora_startup velmora_world velmora_settings velmora_net
                                                         velmora_platform_api)

  # The game program on the real platform.
  if(TARGET velmora_platform AND TARGET velmora_platform_audio)
    add_library(velmora_real_platform STATIC ${CMAKE_CURRENT_LIST_DIR}/RealPlatform.cpp)
    target_link_libraries(velmora_real_platform PUBLIC velmora_game velmora_platform velmora_platform_audio)
    add_executable(game ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
    target_link_libraries(game PRIVATE velmora_real_platform velmora_game_command_line velmora_replay_file)
  endif()
endif()
