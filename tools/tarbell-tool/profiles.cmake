# profiles; and the achievements that `play` reports
target_sources(tarbell-tool PRIVATE command_profiles.cpp)
target_link_libraries(tarbell-tool PRIVATE tarbell_profiles tarbell_achievements_level tarbell_sound
    kesto_noise_hard_null)
