# play, balance
target_sources(tarbell-tool PRIVATE command_play.cpp command_balance.cpp)
target_link_libraries(tarbell-tool PRIVATE tarbell_level_headless tarbell_level tarbell_gameplay tarbell_replay)
