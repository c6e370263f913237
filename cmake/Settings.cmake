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
