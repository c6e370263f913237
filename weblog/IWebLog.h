// The web-log client's interface and the three functions that make, release
// and briefly use a client. The functions are plain C symbols, exported by the
// executable as well, so another module can reach them by name
// (dlopen(NULL) + dlsym).
//
// Results are 0 for success and negative for failure. Text arguments may be
// null, which counts as empty. Texts handed back through an out argument point
// into the client's own storage: they stay valid until the same operation is
// called again on that client, or the client is released.
#pragma once

class IWebLog {
  public:
    // Logs one operation with the log server: 0 when it answered, else -1.
    // Operation 10202 starts the client's use time; operation 0, software id 0
    // or an unknown guid give -1 without a request.
    virtual int AddUserLog(int operationId, int result, const char* resultText, int softwareId,
                           int languageId, int siteId, const char* curVersion, const char* regEmail,
                           int activityId, int versionId) = 0;

    // Finds the log server, the location and the machine's identity (enrolling
    // the machine when the server does not know it). 0 with both out texts
    // set (either may be empty), or -1 with neither set.
    virtual int InitUser(const char** guid, const char** userId) = 0;

    // The tools list for a product and language: 0 with the answer, or -1.
    virtual int QueryTools(const char** answer, int softwareId, int languageId) = 0;

    // The product's download description (an XML document): 0 with the answer
    // exactly as received, or -1. Any id 0 gives -1 without a request.
    virtual int QueryDownloader(const char** answer, int softwareId, int languageId,
                                int siteId) = 0;

    // Sends a report; `content` is form-encoded. 0 when the server answered, else -1.
    virtual int ReportLog(int softwareId, const char* email, const char* content,
                          const char* uploadId) = 0;

    // Posts one Measurement Protocol event hit. -2: a required text is empty
    // (only the label may be); -1: the post failed, the status was not 200 or
    // the answer was empty; -3: the answer is not a "GIF" image; 0: delivered.
    // `extra` is appended to the body unchanged (it starts with "&").
    virtual int SendEvent(const char* trackingId, const char* appName, const char* appVersion,
                          const char* category, const char* action, const char* label,
                          const char* extra) = 0;

    // Makes the request in progress, and every later one, fail soon; for an
    // owner that must end while another thread is inside a request. Callable
    // from any thread; the client stays usable only for release.
    virtual void Cancel() = 0;

    // Whether the answer of the last successful QueryDownloader came over
    // verified https all the way: the query and every redirect of it, sent to
    // a log-server address that was itself learnt over verified https (or is
    // the build's own). Only such an answer may decide what the installer
    // runs. False before any answer, and for clients that cannot tell.
    virtual bool DownloaderAnswerVerified() const { return false; }

    // Release clients with DestroyExportObj (or WebLogReleaser), which also
    // prints the release mark of the debug output.
    virtual ~IWebLog() = default;
};

extern "C" {

// A new client: empty texts, the fallback log-server address, use time 0,
// its poster set up. Owned by the caller until DestroyExportObj.
IWebLog* CreateExportObj();

// Releases a client (null is ignored); its poster writes the cookie file.
void DestroyExportObj(IWebLog* client);

// Returns 0 at once; on a thread of its own a fresh client identifies the
// machine (at most three InitUser calls) and, if that worked, logs the
// operation with result 1 and the three ids.
int NSISLog(int operationId, int softwareId, int languageId, int siteId);
}

// Deleter for std::unique_ptr / std::shared_ptr of a client.
struct WebLogReleaser {
    void operator()(IWebLog* client) const { DestroyExportObj(client); }
};
