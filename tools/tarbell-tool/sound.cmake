# sound, listen: decode or mix a sound or song and write it as a WAV file.
target_sources(tarbell-tool PRIVATE command_sound.cpp)
target_link_libraries(tarbell-tool PRIVATE kesto_noise)
