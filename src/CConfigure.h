// The product configuration record (DownloaderInfo): everything the installer
// knows about the one product it installs. Filled once during the main
// window's set-up, from the configuration server's answer or the embedded
// configuration, and only read afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/ConfigLabelSource.h"
#include "weblog/IWebLog.h"

class CConfigure {
  public:
    // loadState values.
    static constexpr int32_t kNotLoaded = 1;
    static constexpr int32_t kLoaded = 2;
    // loadSource values.
    static constexpr int32_t kFromNothing = 0;
    static constexpr int32_t kFromServer = 1;
    static constexpr int32_t kFromFile = 2;

    // The configuration query's trace file, in the user's temporary folder.
    static constexpr const char* kQueryTraceName = "BW_GetDownloaderInfo.log";

    // Stores the three identifiers; everything else starts empty or 0 and
    // loadState is kNotLoaded. Makes the record's own web-log client.
    CConfigure(int32_t downloaderId, int32_t languageId, int32_t siteId);

    // Whether this build takes configuration answers that did not come over
    // verified https (a local-testing build setting, off by default).
    static const bool kPlainAnswersAccepted;

    // Back to "not loaded": empties the product fields (Sha256 among them). Keeps the three
    // identifiers and Extra_download_url, Md5_extra, Cnet_download_url. Returns 1.
    int reset();

    // Fills the record from the embedded labels (after reset()): integers read
    // the atol way, Filesize as 64 bits, texts unchanged; a missing label
    // leaves its field as reset() left it. A Sha256 label that is not 64
    // hexadecimal digits is logged and kept as it is, so no download can match
    // it. Always returns 1.
    int loadFromFile(const ConfigLabelSource& labels);

    // Asks the configuration server for the product's download description
    // (Downloader_id as the software id, Language_id, Site_id) through the
    // record's client and keeps the answer in answerXml (null when the query
    // failed), and in answerVerified whether it came over verified https all
    // the way. Appends "===before GetDownloaderInfo" and "GetDownloaderInfo
    // from server -- <result>" to the trace file when it can be opened.
    // Always returns 1.
    int GetDownloaderInfo();

    // Reads answerXml into the record: 1 when it was a document with a
    // top-level element whose values are usable, else 0 with loadState
    // kNotLoaded and the record unchanged. An answer that did not come over
    // verified https (answerVerified false) is refused, unless this build
    // accepts plain answers. Usable means: Software_name and
    // Download_url present, Software_name, Software_version, Process_name and
    // the file name of Download_url each a single path component (no "/",
    // a backslash, NUL, not "." or ".."), every address http or https, Sha256
    // absent, empty or 64 hexadecimal digits (kept in lower case). The reason
    // for a refusal is logged (" Configure answer refused: " + reason). Language_id is never taken
    // from the answer.
    int loadFromXml();

    // Writes the record to the run log, one line per field. Returns 1.
    int printContent() const;

    int32_t loadState;
    int32_t loadSource;
    int64_t Filesize;
    int32_t Downloader_id;
    int32_t Software_id;
    int32_t Site_id;
    int32_t Language_id;
    std::string Software_name;
    std::string Software_version;
    std::string Download_url;
    std::string Md5;
    std::string Process_name;
    std::string Install_url;
    std::string Banner_url;
    std::string Licensefile_url;
    std::string Extra_download_url;
    std::vector<std::string> downloadUrls;  // Download_url then Extra_download_url, if not empty
    std::string Md5_extra;
    std::string Cnet_download_url;
    // SHA-256 of the product installer, 64 lower-case hexadecimal digits;
    // empty when the maker gives none. When present the download must match
    // it as well as an MD5.
    std::string Sha256;
    // The configuration query's client; shared by copies of the record.
    std::shared_ptr<IWebLog> webLog;
    // The server's last answer, owned by webLog (valid until its next query);
    // null until a query succeeds.
    const char* answerXml;
    // answerXml came over verified https: the query, every redirect of it and
    // the log server's address.
    bool answerVerified;

  private:
    void collectDownloadUrls();
    // Why the values just read cannot be used; empty when they can.
    std::string unusableBecause() const;
};
