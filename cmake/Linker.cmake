# Links with lld when the compiler accepts it. The test suite is many
# executables over the same libraries, each linked in every build folder,
# and lld links them several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" COPPERLEAF_HAVE_LLD)
if(COPPERLEAF_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
