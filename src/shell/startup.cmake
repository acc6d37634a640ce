# What every program does before anything else: its command line and the folder it runs in.
add_library(velmora_startup STATIC ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp ${CMAKE_CURRENT_LIST_DIR}/DataFolder.cpp)
target_compile_definitions(velmora_startup PUBLIC VELMORA_VERSION="${PROJECT_VERSION}")
