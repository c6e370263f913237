/*
 * Implements the web-log client with GETs to the log server and geolocation service and one form
 * post to the collector. InitUser must come first: it fixes the base address, fills the location
 * fields, and sets the guid and user id that later logs send. AddUserLog refuses to run while the
 * guid is empty. Location is fetched lazily by any request that sends it and kept for later calls.
 * The cancel flag is shared with every httpGet and with the poster, so Cancel stops both kinds of
 * request.
 */
#include "weblog/WebLog.h"

#include <cstdio>
#include <vector>

#include "weblog/FormEncode.h"
#include "weblog/HttpGet.h"
#include "weblog/SystemInfo.h"

namespace weblog {
namespace {

constexpr int kGetAttempts = 3;
constexpr int kLocationAttempts = 5;
constexpr size_t kLocationFieldLimit = 255;
constexpr int kUseTimeOperation = 10202;

// A null text becomes empty, as the interface promises.
std::string text(const char* value) {
    return value ? value : "";
}

// "%08d"
std::string number8(int value) {
    // Sixteen bytes hold any int padded to eight digits: 123 gives "00000123", -5 gives
    // "-0000005".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08d", value);
    return buffer;
}

// A query or form value.
std::string value(const std::string& raw) {
    return PercentEncode(raw);
}

std::vector<std::string> splitAtCommas(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Every comma ends a field and the rest is always pushed, so n commas give n+1 fields. "a,,b"
    // gives "a", "" and "b"; an empty line gives one empty field.
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}

}  // namespace

WebLog::WebLog() : WebLog(defaultEndpoints(), platform::registryStore(), platform::systemClock()) {}

// The base address starts as the build's fallback, which counts as verified until a software-log
// answer replaces it.
WebLog::WebLog(const Endpoints& endpoints, platform::RegistryStore& store, platform::Clock& clock)
    : endpoints_(endpoints),
      store_(store),
      clock_(clock),
      creationTick_(clock.tickCount()),
      baseAddress_(endpoints.logServerUrl) {
    // Shares the cancel flag with the poster, so Cancel also stops SendEvent's post.
    poster_.setCancelFlag(&cancelled_);
}

int WebLog::OpenUrl(const std::string& url, std::string& answer, bool* verifiedHttps) {
    return httpGet(url, answer, &cancelled_, HttpGetLimits(), verifiedHttps);
}

int WebLog::getWithRetries(const std::string& url, std::string& answer, bool* verifiedHttps) {
    int result = -1;
    // Stops at the first 0. Each attempt starts from an emptied answer, so only the last attempt's
    // text survives.
    for (int attempt = 0; attempt < kGetAttempts && result == -1; ++attempt)
        result = OpenUrl(url, answer, verifiedHttps);
    return result;
}

void WebLog::lookUpLocationIfMissing() {
    if (outIp_.empty() || location_.empty())
        QueryLocation();
}

int WebLog::InitUser(const char** guid, const char** userId) {
    std::string softwareLog;
    bool softwareLogVerified = false;
    // When the software-log fetch fails, the base address and its verification flag keep their
    // earlier values.
    if (getWithRetries(endpoints_.softwareLogUrl, softwareLog, &softwareLogVerified) == 0) {
        baseAddress_ = LogServerFrom(softwareLog, endpoints_.logServerUrl);
        // Falling back to the build's own address counts as verified even when the text itself
        // came over plain http.
        baseAddressVerified_ = softwareLogVerified || baseAddress_ == endpoints_.logServerUrl;
    }
    lookUpLocationIfMissing();
    // Only -1 (no stored identity, or an empty answer) leads to enrolment. A -2 returns 0 with
    // guid and user id as they were.
    if (QueryUser() == -1 && AddUserInfo() != 0)
        return -1;
    // The pointers reach into members and stay valid until those members change or the client
    // goes.
    if (guid)
        *guid = guid_.c_str();
    if (userId)
        *userId = userId_.c_str();
    return 0;
}

int WebLog::QueryUser() {
    std::string storedGuid;
    std::string storedUserId;
    // A guid read before the failure is kept in guid_, so AddUserInfo reuses it instead of making
    // a new one.
    if (SystemInfo::ReadIdentity(store_, storedGuid, storedUserId) != 0) {
        guid_ = storedGuid;
        userId_ = storedUserId;
        return -1;
    }
    std::string answer;
    if (getWithRetries(baseAddress_ + "/QueryUser?guid=" + value(storedGuid), answer) != 0)
        return -2;
    guid_ = storedGuid;
    // An empty answer keeps the stored pair and reports -1, so InitUser enrols with the same guid.
    if (answer.empty()) {
        userId_ = storedUserId;
        return -1;
    }
    userId_ = answer;
    return 0;
}

int WebLog::AddUserInfo() {
    const std::string computerName = SystemInfo::ComputerName();
    const std::string localAddress = SystemInfo::LocalAddress();
    const std::string systemName = SystemInfo::SystemName();
    // A new guid is made only when none is known yet.
    if (guid_.empty())
        guid_ = NewGuidText();
    lookUpLocationIfMissing();

    std::string answer;
    // OpenUrl's result is not checked; only a non-empty answer counts as enrolment.
    OpenUrl(baseAddress_ + "/AddUserInfo?guid=" + value(guid_) + "&IP=" + value(localAddress) +
                "&ComputerName=" + value(computerName) + "&SystemVersion=" + value(systemName) +
                "&Location=" + value(location_) + "&City=" + value(city_) +
                "&OutIP=" + value(outIp_),
            answer);
    if (answer.empty())
        return -1;
    userId_ = answer;
    // The identity is stored only after the server answers. WriteIdentity's result does not change
    // the 0 returned.
    SystemInfo::WriteIdentity(store_, guid_, userId_);
    return 0;
}

int WebLog::QueryLocation() {
    std::string answer;
    // An empty first answer returns 0 with the fields untouched, so the next
    // lookUpLocationIfMissing asks again.
    OpenUrl(endpoints_.geolocationUrl, answer);
    if (answer.empty())
        return 0;
    // Up to four more GETs, five in all, until an answer holds "success".
    for (int get = 1; get < kLocationAttempts && answer.find("success") == std::string::npos; ++get)
        OpenUrl(endpoints_.geolocationUrl, answer);
    if (answer.find("success") == std::string::npos)
        return -1;

    return ReadLocationLine(answer, location_, city_, outIp_) ? 0 : -1;
}

std::string WebLog::LogServerFrom(const std::string& softwareLog, const std::string& fallback) {
    // The whole text, untrimmed, when it names an address at all.
    return softwareLog.find("http") == std::string::npos ? fallback : softwareLog;
}

bool WebLog::ReadLocationLine(const std::string& answer, std::string& country, std::string& city,
                              std::string& outIp) {
    // country between the 1st and 2nd comma, city between the 5th and 6th,
    // the public address after the last one.
    const std::vector<std::string> fields = splitAtCommas(answer);
    if (fields.size() < 7)
        return false;
    country = fields[1].substr(0, kLocationFieldLimit);
    city = fields[5].substr(0, kLocationFieldLimit);
    outIp = fields.back().substr(0, kLocationFieldLimit);
    return true;
}

int WebLog::AddUserLog(int operationId, int result, const char* resultText, int softwareId,
                       int languageId, int siteId, const char* curVersion, const char* regEmail,
                       int activityId, int versionId) {
    // The tick difference since construction, divided by 1000, is kept for this and every later
    // log. Operation 10202 skips the zero-operation check.
    if (operationId == kUseTimeOperation)
        useTime_ = platform::tickDiff(clock_.tickCount(), creationTick_) / 1000;
    else if (operationId == 0)
        return -1;
    // Checked after the use time is taken, so a refused 10202 still records it.
    if (softwareId == 0 || guid_.empty())
        return -1;
    lookUpLocationIfMissing();

    // A zero use time is sent as an empty UseTime value.
    const std::string useTime = useTime_ == 0 ? std::string() : std::to_string(useTime_);
    std::string answer;
    OpenUrl(baseAddress_ + "/AddUserLog?USER_ID=" + value(userId_) +
                "&OP_ID=" + number8(operationId) + "&SoftWareID=" + number8(softwareId) +
                "&RegEmail=" + value(text(regEmail)) + "&UseTime=" + useTime +
                "&Location=" + value(location_) + "&City=" + value(city_) +
                "&OutIP=" + value(outIp_) + "&LanguageId=" + number8(languageId) +
                "&Result=" + number8(result) + "&ResultData=" + value(text(resultText)) +
                "&SiteID=" + number8(siteId) + "&CurVersion=" + value(text(curVersion)) +
                "&ActivityID=" + number8(activityId) + "&VersionID=" + number8(versionId),
            answer);
    return answer.empty() ? -1 : 0;
}

int WebLog::ReportLog(int softwareId, const char* email, const char* content,
                      const char* uploadId) {
    // Content is form-encoded and appended as is, unlike the percent-encoded values around it.
    const std::string encoded = FormEncode(text(content));
    if (softwareId == 0)
        return -1;
    lookUpLocationIfMissing();
    std::string answer;
    OpenUrl(baseAddress_ + "/ReportLog?USER_ID=" + value(userId_) + "&SoftWareID=" +
                number8(softwareId) + "&Email=" + value(text(email)) + "&OutIP=" + value(outIp_) +
                "&Content=" + encoded + "&UploadID=" + value(text(uploadId)),
            answer);
    return answer.empty() ? -1 : 0;
}

int WebLog::QueryTools(const char** answer, int softwareId, int languageId) {
    // Cleared first, so a refused or failed query leaves an empty answer and does not set the out
    // pointer.
    toolsAnswer_.clear();
    if (softwareId == 0 || languageId == 0)
        return -1;
    if (getWithRetries(baseAddress_ + "/QueryTools?LanguageId=" + number8(languageId) +
                           "&SoftWareID=" + number8(softwareId),
                       toolsAnswer_) != 0)
        return -1;
    if (answer)
        *answer = toolsAnswer_.c_str();
    return 0;
}

int WebLog::QueryDownloader(const char** answer, int softwareId, int languageId, int siteId) {
    downloadAnswer_.clear();
    // Reset first, so any failure reports the answer as unverified.
    downloaderAnswerVerified_ = false;
    if (softwareId == 0 || languageId == 0 || siteId == 0)
        return -1;
    bool verified = false;
    if (getWithRetries(baseAddress_ + "/QueryDownloader?LanguageId=" + number8(languageId) +
                           "&SoftWareID=" + number8(softwareId) + "&SiteID=" + number8(siteId),
                       downloadAnswer_, &verified) != 0)
        return -1;
    // Both links must hold: the query and its redirects, and the origin of the base address.
    downloaderAnswerVerified_ = verified && baseAddressVerified_;
    if (answer)
        *answer = downloadAnswer_.c_str();
    return 0;
}

std::string WebLog::clientId() {
    return MachineId() + AdapterAddress();
}

int WebLog::SendEvent(const char* trackingId, const char* appName, const char* appVersion,
                      const char* category, const char* action, const char* label,
                      const char* extra) {
    // Every text but the label must be non-empty; `extra` is appended unencoded.
    for (const char* required : {trackingId, appName, appVersion, category, action, extra}) {
        if (text(required).empty())
            return -2;
    }
    const std::string body = "v=1&tid=" + value(trackingId) + "&cid=" + value(clientId()) +
                             "&t=event&ec=" + value(category) + "&ea=" + value(action) +
                             "&el=" + value(text(label)) + "&an=" + value(appName) +
                             "&av=" + value(appVersion) + extra;
    if (poster_.Post(endpoints_.collectorUrl, "", body) != 0 || poster_.status() != 200 ||
        poster_.response().empty())
        return -1;
    // compare copes with answers shorter than three bytes, which give -3.
    return poster_.response().compare(0, 3, "GIF") == 0 ? 0 : -3;
}

}  // namespace weblog
