// The web-log client: talks to the maker's log server (plain GETs with query
// strings), the geolocation service and the analytics collector (form posts).
// Used by one thread at a time; several clients may work at once and share
// only the stored identity, the cookie file and the library log.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "weblog/CurlPoster.h"
#include "weblog/Endpoints.h"
#include "weblog/IWebLog.h"

namespace weblog {

class WebLog : public IWebLog {
  public:
    // The process's registry store, real clock and the default endpoints.
    WebLog();
    // For tests: chosen endpoints, store and clock (both must outlive the client).
    WebLog(const Endpoints& endpoints, platform::RegistryStore& store, platform::Clock& clock);

    int AddUserLog(int operationId, int result, const char* resultText, int softwareId,
                   int languageId, int siteId, const char* curVersion, const char* regEmail,
                   int activityId, int versionId) override;
    int InitUser(const char** guid, const char** userId) override;
    int QueryTools(const char** answer, int softwareId, int languageId) override;
    int QueryDownloader(const char** answer, int softwareId, int languageId, int siteId) override;
    int ReportLog(int softwareId, const char* email, const char* content,
                  const char* uploadId) override;
    int SendEvent(const char* trackingId, const char* appName, const char* appVersion,
                  const char* category, const char* action, const char* label,
                  const char* extra) override;

    // Is the stored identity known to the server? 0: yes (user id = the
    // answer); -1: no stored identity, or the server answered empty; -2: no
    // answer in three attempts (guid and user id unchanged).
    int QueryUser();
    // Enrols the machine (new guid unless one is known): 0 and the identity
    // stored when the server answers, else -1.
    int AddUserInfo();
    // Public address, country and city from the geolocation service: 0 when
    // they were stored or the service answered empty; -1 when no answer of
    // five held "success" (or the answer had too few fields).
    int QueryLocation();
    // The log server's base address named by the software-log text: the
    // whole text when it holds "http" anywhere, else `fallback`.
    static std::string LogServerFrom(const std::string& softwareLog, const std::string& fallback);
    // Country, city and public address from a geolocation answer (fields
    // 2, 6 and the last of a comma-separated line, each cut to 255 bytes).
    // False, with the three unchanged, when the line has fewer than 7 fields.
    static bool ReadLocationLine(const std::string& answer, std::string& country, std::string& city,
                                 std::string& outIp);
    // One GET (see httpGet): 0, or -1. `verifiedHttps`, when given, tells
    // whether the answer came over verified https all the way.
    int OpenUrl(const std::string& url, std::string& answer, bool* verifiedHttps = nullptr);

    void Cancel() override { cancelled_ = true; }
    bool DownloaderAnswerVerified() const override { return downloaderAnswerVerified_; }

    const std::string& Guid() const { return guid_; }
    const std::string& UserId() const { return userId_; }
    const std::string& BaseAddress() const { return baseAddress_; }
    const std::string& OutIp() const { return outIp_; }
    const std::string& Location() const { return location_; }
    const std::string& City() const { return city_; }
    uint32_t UseTime() const { return useTime_; }

  private:
    // GET with up to three attempts, each from an empty answer.
    // `verifiedHttps`, when given, describes the last attempt's answer.
    int getWithRetries(const std::string& url, std::string& answer, bool* verifiedHttps = nullptr);
    void lookUpLocationIfMissing();
    std::string clientId();

    Endpoints endpoints_;
    platform::RegistryStore& store_;
    platform::Clock& clock_;

    std::string guid_;
    std::string userId_;
    std::string outIp_;
    std::string location_;
    std::string city_;
    uint32_t useTime_ = 0;
    platform::Tick creationTick_;
    std::string baseAddress_;
    // The base address is the build's own, or was named by a software-log
    // text that came over verified https; a text that came over plain http
    // may have been written by anyone on the path.
    bool baseAddressVerified_ = true;
    bool downloaderAnswerVerified_ = false;
    std::string toolsAnswer_;
    std::string downloadAnswer_;
    std::atomic<bool> cancelled_{false};
    CurlPoster poster_;
};

}  // namespace weblog
