# profiles
target_sources(tarbell-tool PRIVATE command_profiles.cpp)
target_link_libraries(tarbell-tool PRIVATE tarbell_profiles tarbell_sound kesto_noise_hard_null)
