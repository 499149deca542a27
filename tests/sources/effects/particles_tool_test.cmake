# Runs tarbell-tool particles on every system file of SOURCE with the data of
# ROOT, and on a broken file; checks the exit status and the lines printed.
# cmake -DTOOL=... -DROOT=... -DSOURCE=... -P particles_tool_test.cmake

file(GLOB systems ${SOURCE}/*.particles)
list(LENGTH systems count)
if(count LESS 5)
    message(FATAL_ERROR "expected the game's particle systems in ${SOURCE}, found ${count}")
endif()
foreach(system IN LISTS systems)
    execute_process(COMMAND ${TOOL} particles ${system} --root ${ROOT} --seconds 1 --dt 0.05
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${system}: exit ${rc}\n${err}")
    endif()
    string(REGEX MATCHALL "\n" lines "${out}")
    list(LENGTH lines n)
    if(NOT n EQUAL 20)
        message(FATAL_ERROR "${system}: ${n} lines instead of 20\n${out}")
    endif()
    if(NOT out MATCHES "\"particles\":[1-9]")
        message(FATAL_ERROR "${system}: no particle lives within a second\n${out}")
    endif()
    if(NOT out MATCHES "^{\"time\":0.05,\"particles\":[0-9]+,\"box\":")
        message(FATAL_ERROR "${system}: unexpected first line\n${out}")
    endif()
endforeach()

# A bad blend word: the file is named on stderr and the status is 1.
set(broken ${CMAKE_CURRENT_BINARY_DIR}/broken.particles)
file(WRITE ${broken} "<ParticleSystem BlendMode=\"BM_GLOW\"/>\n")
execute_process(COMMAND ${TOOL} particles ${broken} --root ${ROOT}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "broken.particles: kesto::lib3d::node::Emitter::OnAttribute: Parse failed"
   OR NOT out STREQUAL "")
    message(FATAL_ERROR "broken file: exit ${rc}\nstdout: ${out}\nstderr: ${err}")
endif()

# A missing picture is named.
file(WRITE ${broken} "<ParticleSystem Texture=\"data/particles/no_such_picture\"/>\n")
execute_process(COMMAND ${TOOL} particles ${broken} --root ${ROOT}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "data/particles/no_such_picture: .*Picture loader is not valid")
    message(FATAL_ERROR "missing picture: exit ${rc}\nstderr: ${err}")
endif()
