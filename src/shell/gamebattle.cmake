# The battle the game fights: battlefield, both sides, effects, the images and settings handed to
# them and the battle's layers of the drawing. Shared by the game and the battle runner, so it
# needs the assets but no sound, window or input.
if(TARGET velmora_assets AND TARGET velmora_world AND TARGET velmora_battle)
  add_library(velmora_game_battle STATIC ${CMAKE_CURRENT_LIST_DIR}/GameBattle.cpp)
  target_link_libraries(velmora_game_battle PUBLIC velmora_assets velmora_battle velmora_world velmora_settings
                                                   velmora_platform_api)
endif()
