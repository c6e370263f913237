# Build settings: the addresses and names baked into this build. The defaults
# point at the local maker-services server (tools/maker-server) on loopback,
# plain HTTP on 28080 and HTTPS on 28443, so a build works with no outside
# service. A release build sets them with -D options.

set(COPPERLEAF_DOWNLOAD_URL
    "https://127.0.0.1:28443/downloads/CopperleafPhoneSalvage_setup.exe"
    CACHE STRING "Primary download address of the product installer (Download_url)")
set(COPPERLEAF_EXTRA_DOWNLOAD_URL
    "http://127.0.0.1:28080/mirror/downloads/CopperleafPhoneSalvage_setup.exe"
    CACHE STRING "Second download address of the product installer (Extra_download_url)")

# Product page per language (product_url_<language>).
set(COPPERLEAF_PRODUCT_PAGE_BASE "http://127.0.0.1:28080/product"
    CACHE STRING "Common start of the default product page addresses")
foreach(language english japanese german russian french spanish portuguese italiano chinesesimp chinesetrad)
    string(TOUPPER ${language} upper)
    set(COPPERLEAF_PRODUCT_URL_${upper} "${COPPERLEAF_PRODUCT_PAGE_BASE}/${language}.html"
        CACHE STRING "Product page shown after installing in ${language}")
endforeach()

# Telemetry: the maker's log server, the geolocation service and the analytics
# collector (all played by tools/maker-server on loopback by default). Each
# address can be replaced at run time by the environment variable of the same
# name (README.md, "Settings"). All four are https: the software-log text
# names the log server, whose configuration answer names what the installer
# downloads and runs and its digest; the usage hits and the log server's
# requests carry machine identifiers. On loopback the test authority of
# maker-server vouches for them (COPPERLEAF_CA_FILE).
set(_copperleaf_https_defaults
    SOFTWARE_LOG_URL "https://127.0.0.1:28443/downloads/service/softwarelog.txt"
        "http://127.0.0.1:28080/downloads/service/softwarelog.txt"
        "Text file naming the log server's base address"
    LOG_SERVER_URL "https://127.0.0.1:28443" "http://127.0.0.1:28080"
        "Fallback base address of the log server (and of its configuration query)"
    GEOLOCATION_URL "https://127.0.0.1:28443/geolocation/csv"
        "http://127.0.0.1:28080/geolocation/csv"
        "IP-geolocation service answering one comma-separated line"
    COLLECTOR_URL "https://127.0.0.1:28443/collect" "http://127.0.0.1:28080/collect"
        "Measurement Protocol v1 collect address")
while(_copperleaf_https_defaults)
    list(POP_FRONT _copperleaf_https_defaults _cl_name _cl_default _cl_earlier _cl_help)
    # A build folder configured before these became https keeps no stale
    # plain default.
    if(DEFINED CACHE{COPPERLEAF_${_cl_name}} AND "${COPPERLEAF_${_cl_name}}" STREQUAL "${_cl_earlier}")
        set(COPPERLEAF_${_cl_name} "${_cl_default}" CACHE STRING "${_cl_help}" FORCE)
    endif()
    set(COPPERLEAF_${_cl_name} "${_cl_default}" CACHE STRING "${_cl_help}")
    if(NOT COPPERLEAF_${_cl_name} MATCHES "^https://")
        message(WARNING "COPPERLEAF_${_cl_name} is not an https address: ${COPPERLEAF_${_cl_name}}")
    endif()
endwhile()
set(COPPERLEAF_TRACKING_ID "UA-28080000-1" CACHE STRING "Analytics tracking id (tid)")
set(COPPERLEAF_SITE_NAME_101 "www.copperleaf-salvage.example"
    CACHE STRING "Site name (cd3) of site number 101")
set(COPPERLEAF_SITE_NAME_106 "de.copperleaf-salvage.example"
    CACHE STRING "Site name (cd3) of site number 106")
set(COPPERLEAF_SITE_NAME_102 "download.copperleaf-salvage.example"
    CACHE STRING "Site name (cd3) of site number 102")

# The product the embedded configuration describes (the demo product in
# tools/demo-product is built with the same identity).
set(COPPERLEAF_PRODUCT_NAME "Copperleaf Phone Salvage" CACHE STRING "Software_name of the product")
set(COPPERLEAF_PRODUCT_VERSION "8.3.0.0" CACHE STRING "Software_version of the product")
set(COPPERLEAF_PRODUCT_PROCESS_NAME "Copperleaf Phone Salvage.exe"
    CACHE STRING "Process_name: the installed product's program file")
# The digest the embedded configuration expects of the downloaded installer.
# Empty: the MD5 of the demo product installer this build makes, read from
# COPPERLEAF_DEMO_PRODUCT_MD5_FILE when the skin is packed (the skin archive
# depends on it, so the demo product is built first).
set(COPPERLEAF_PRODUCT_MD5 "" CACHE STRING "Md5 of the product installer; empty: the demo product's")
get_filename_component(_copperleaf_download_name "${COPPERLEAF_DOWNLOAD_URL}" NAME)
set(COPPERLEAF_DEMO_PRODUCT_FILE "${CMAKE_BINARY_DIR}/tools/demo-product/${_copperleaf_download_name}"
    CACHE INTERNAL "The packed demo product installer, named like the download")
set(COPPERLEAF_DEMO_PRODUCT_MD5_FILE "${COPPERLEAF_DEMO_PRODUCT_FILE}.md5"
    CACHE INTERNAL "Its MD5 in lower-case hexadecimal")
# The SHA-256 the embedded configuration expects of the downloaded installer.
# Empty: the demo product's, but only while COPPERLEAF_PRODUCT_MD5 is empty
# too (a product named by its own MD5 gets no digest of the demo product).
set(COPPERLEAF_PRODUCT_SHA256 "" CACHE STRING "Sha256 of the product installer; empty: the demo product's")

# For local testing only: accept a configuration answer that did not come
# over verified https. Such an answer decides what the installer downloads
# and runs, and which digest vouches for it; never switch this on in a build
# that is given to anyone.
option(COPPERLEAF_ALLOW_PLAIN_CONFIG
    "Local testing only: accept configuration answers over plain http" OFF)
if(COPPERLEAF_ALLOW_PLAIN_CONFIG)
    message(WARNING "COPPERLEAF_ALLOW_PLAIN_CONFIG is ON: configuration answers over plain http are accepted (local testing only)")
    add_compile_definitions(COPPERLEAF_ALLOW_PLAIN_CONFIG=1)
endif()
