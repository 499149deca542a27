# play
target_sources(tarbell-tool PRIVATE command_play.cpp)
target_link_libraries(tarbell-tool PRIVATE tarbell_level tarbell_gameplay)
