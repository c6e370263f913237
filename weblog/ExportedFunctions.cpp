// The plain C entry points of the web-log library.
#include <cstdio>
#include <memory>
#include <thread>

#include "weblog/IWebLog.h"
#include "weblog/WebLog.h"

namespace {

constexpr int kInitUserCalls = 3;

// Identifies the machine, then logs the one operation; the thread owns the
// client and releases it when done.
void logOperation(std::unique_ptr<IWebLog, WebLogReleaser> client, int operationId, int softwareId,
                  int languageId, int siteId) {
    const char* guid = nullptr;
    const char* userId = nullptr;
    int result = -1;
    for (int call = 0; call < kInitUserCalls && result != 0; ++call)
        result = client->InitUser(&guid, &userId);
    if (result != 0)
        return;
    client->AddUserLog(operationId, 1, "", softwareId, languageId, siteId, "", "", 0, 0);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) IWebLog* CreateExportObj() {
    return new weblog::WebLog();  // owned by the caller until DestroyExportObj
}

__attribute__((visibility("default"))) void DestroyExportObj(IWebLog* client) {
    if (!client)
        return;
    std::printf("00000000000000000000000000000000000");
    std::fflush(stdout);
    delete client;
}

__attribute__((visibility("default"))) int NSISLog(int operationId, int softwareId, int languageId,
                                                   int siteId) {
    std::unique_ptr<IWebLog, WebLogReleaser> client(CreateExportObj());
    std::thread(logOperation, std::move(client), operationId, softwareId, languageId, siteId)
        .detach();
    return 0;
}
}
