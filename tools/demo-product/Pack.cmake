# Packs the demo product installer (cmake -P script):
#   -DINPUT=<installer> -DOUTPUT=<packed file> -DMD5_FILE=<digest file> [-DSTRIP=<strip>]
# Copies the installer without its debug sections, then writes its MD5.
# Each output is replaced only when its content changed.
set(staged ${OUTPUT}.new)
file(COPY_FILE ${INPUT} ${staged})
if(STRIP)
    execute_process(COMMAND ${STRIP} --strip-debug ${staged} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "stripping ${staged} failed: ${result}")
    endif()
endif()
file(CHMOD ${staged} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${staged} ${OUTPUT})
file(REMOVE ${staged})
file(MD5 ${OUTPUT} digest)
file(WRITE ${MD5_FILE}.new "${digest}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MD5_FILE}.new ${MD5_FILE})
file(REMOVE ${MD5_FILE}.new)
