# Runs tarbell-tool sound and listen on the generated data and on a damaged
# file. cmake -DTOOL=... -DDATA=<folder holding data/> -DWORK=... -P sound_test.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data/sounds)
file(WRITE ${WORK}/data/sounds/broken.wav "RIFF....WAVEfmX ")

function(run_tool)
    execute_process(COMMAND ${TOOL} ${ARGN}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(rc "${rc}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

# An effect as the source delivers it: 22050 Hz mono 16-bit.
run_tool(sound data/sounds/button_click --root ${DATA} --out ${WORK}/click.wav)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sound: exit ${rc}: ${err}")
endif()
file(READ ${WORK}/click.wav header LIMIT 36 HEX)
string(SUBSTRING "${header}" 44 4 channels)
string(SUBSTRING "${header}" 48 8 rate)
if(NOT channels STREQUAL "0100" OR NOT rate STREQUAL "22560000")
    message(FATAL_ERROR "sound: unexpected format ${header}")
endif()

# A song through the mixer, cut after two seconds: 176400 bytes of frames.
run_tool(listen data/music/main_theme --music --seconds 2 --root ${DATA} --out ${WORK}/song.wav)
file(SIZE ${WORK}/song.wav size)
if(NOT rc EQUAL 0 OR NOT size EQUAL 176444)
    message(FATAL_ERROR "listen: exit ${rc}, ${size} bytes: ${err}")
endif()

# A damaged file and a missing one: exit 1 and the reason naming the file.
run_tool(sound data/sounds/broken --root ${WORK} --out ${WORK}/x.wav)
if(NOT rc EQUAL 1 OR NOT err MATCHES "data/sounds/broken.wav: no \"fmt \" chunk at byte 12")
    message(FATAL_ERROR "damaged: exit ${rc}: ${err}")
endif()
run_tool(sound data/sounds/none --root ${WORK} --out ${WORK}/x.wav)
if(NOT rc EQUAL 1 OR NOT err MATCHES "data/sounds/none")
    message(FATAL_ERROR "missing: exit ${rc}: ${err}")
endif()
