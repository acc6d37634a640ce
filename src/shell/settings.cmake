# The settings file "config.cfg": readers of the game and the editor, reader and writer of the
# settings dialog.
add_library(velmora_settings STATIC ${CMAKE_CURRENT_LIST_DIR}/Config.cpp)
target_link_libraries(velmora_settings PUBLIC velmora_platform_api)
