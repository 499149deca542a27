# particles: run a particle system file and print what lives, step by step.
target_sources(tarbell-tool PRIVATE command_particles.cpp)
target_link_libraries(tarbell-tool PRIVATE kesto_lib3d_particles kesto_lib3d_material kesto_pictureformat)
