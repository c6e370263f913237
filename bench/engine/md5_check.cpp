// copperleaf-md5-check FILE MD5: runs the engine's digest check alone (for
// bench/download.sh). Exits 0 when the digest matches.
#include <cstdio>

#include "src/DownLoadImpl.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: copperleaf-md5-check FILE MD5\n");
        return 2;
    }
    int result = CDownLoadImpl().checkMD5(argv[1], argv[2], "", "bench");
    std::printf("checkMD5 %d\n", result);
    return result == 1 ? 0 : 1;
}
