# Packs the skin folder into a zip archive (cmake -P script).
#   -DSKIN_DIR=<skin/> -DSTAGE_DIR=<scratch folder> -DOUTPUT=<zip>
#   -DSETTINGS_FILE=<file of set(...) lines with the build settings>
# Sources that are not archive content (CMakeLists.txt, *.in templates, *.svg
# art sources) stay out; *.in templates are configured with the settings.
include(${SETTINGS_FILE})

# The product digest: the build setting, else the demo product's MD5 written
# by its build (tools/demo-product), else none.
# The SHA-256 likewise, but the demo product's only when its MD5 is used too.
if(NOT COPPERLEAF_PRODUCT_MD5 AND COPPERLEAF_DEMO_PRODUCT_MD5_FILE AND EXISTS "${COPPERLEAF_DEMO_PRODUCT_MD5_FILE}")
    file(READ "${COPPERLEAF_DEMO_PRODUCT_MD5_FILE}" COPPERLEAF_PRODUCT_MD5)
    string(STRIP "${COPPERLEAF_PRODUCT_MD5}" COPPERLEAF_PRODUCT_MD5)
    if(NOT COPPERLEAF_PRODUCT_SHA256 AND EXISTS "${COPPERLEAF_DEMO_PRODUCT_FILE}")
        file(SHA256 "${COPPERLEAF_DEMO_PRODUCT_FILE}" COPPERLEAF_PRODUCT_SHA256)
    endif()
endif()
if(COPPERLEAF_PRODUCT_SHA256 AND NOT COPPERLEAF_PRODUCT_SHA256 MATCHES "^[0-9a-fA-F]+$")
    message(FATAL_ERROR "COPPERLEAF_PRODUCT_SHA256 is not hexadecimal: ${COPPERLEAF_PRODUCT_SHA256}")
endif()
string(LENGTH "${COPPERLEAF_PRODUCT_SHA256}" _sha256_length)
if(COPPERLEAF_PRODUCT_SHA256 AND NOT _sha256_length EQUAL 64)
    message(FATAL_ERROR "COPPERLEAF_PRODUCT_SHA256 is not 64 hexadecimal digits")
endif()
string(TOLOWER "${COPPERLEAF_PRODUCT_SHA256}" COPPERLEAF_PRODUCT_SHA256)

file(REMOVE_RECURSE ${STAGE_DIR})
file(GLOB_RECURSE files RELATIVE ${SKIN_DIR} ${SKIN_DIR}/*)
set(members "")
foreach(member ${files})
    if(member MATCHES "(^|/)CMakeLists\\.txt$" OR member MATCHES "\\.svg$")
        continue()
    endif()
    if(member MATCHES "\\.in$")
        string(REGEX REPLACE "\\.in$" "" configured ${member})
        configure_file(${SKIN_DIR}/${member} ${STAGE_DIR}/${configured} @ONLY)
        list(APPEND members ${configured})
    else()
        configure_file(${SKIN_DIR}/${member} ${STAGE_DIR}/${member} COPYONLY)
        list(APPEND members ${member})
    endif()
endforeach()
list(SORT members)

execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT}.tmp --format=zip --mtime=2026-01-01 -- ${members}
    WORKING_DIRECTORY ${STAGE_DIR}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "packing the skin archive failed: ${result}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
