# Every image and font of the game in fixed slots, the battlefield's graphics theme among them.
# Built once the renderer, the theme and the input library are part of the tree.
if(TARGET velmora_theme AND TARGET velmora_input)
  add_library(velmora_assets STATIC ${CMAKE_CURRENT_LIST_DIR}/Assets.cpp)
  target_link_libraries(velmora_assets PUBLIC velmora_theme velmora_render velmora_input velmora_platform_api)
endif()
