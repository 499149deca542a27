# level-info
target_sources(tarbell-tool PRIVATE command_level_info.cpp)
target_link_libraries(tarbell-tool PRIVATE tarbell_gameplay)
