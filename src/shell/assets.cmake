# Every image and font of the game in fixed slots, and the graphics theme of the battlefield.
# Built once the renderer and the input library are part of the tree.
if(TARGET velmora_render AND TARGET velmora_input)
  add_library(velmora_assets STATIC ${CMAKE_CURRENT_LIST_DIR}/Assets.cpp)
  target_link_libraries(velmora_assets PUBLIC velmora_render velmora_input velmora_platform_api)
endif()
