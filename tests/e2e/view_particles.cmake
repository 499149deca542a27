# Particles on a real device: the three blend modes over a grey background.
if(TARGET tarbell-tool)
    add_test(NAME e2e_view_particles
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_xvfb.sh --offscreen ${CMAKE_CURRENT_LIST_DIR}/view_particles.sh)
    set_tests_properties(e2e_view_particles PROPERTIES
        LABELS e2e TIMEOUT 90
        ENVIRONMENT "${e2e_env}")
endif()
