# The front end and the battle frame's own pieces: menus and texts, camera, weather, the
# heads-up display. Built once the renderer, the world and the battle are part of the tree.
if(TARGET velmora_assets AND TARGET velmora_world AND TARGET velmora_battle)
  add_library(velmora_frontend STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Camera.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Weather.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrontEnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BattleHud.cpp)
  target_link_libraries(velmora_frontend PUBLIC velmora_assets velmora_render velmora_input velmora_battle
                                                velmora_world velmora_platform_api)
endif()
