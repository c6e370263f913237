/*
 * Holds a download configuration record loaded either from embedded labels (loadFromFile) or from
 * a server answer. The server path is GetDownloaderInfo, which stores the raw answer text and
 * whether it was verified, then loadFromXml, which parses it. loadFromXml refuses unverified
 * answers unless the build allows them, reads into a copy, validates the copy with unusableBecause
 * and only then commits it. Both loaders finish with collectDownloadUrls, and loadFromXml depends
 * on an earlier GetDownloaderInfo call.
 */
#include "src/CConfigure.h"

#include <tinyxml2.h>

#include <cctype>

#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "src/support/Logging.h"

namespace {

// True when `text` starts (after white space and a sign) with a digit: only
// then does an integer element of the answer replace its field.
bool hasLeadingInteger(const char* text) {
    // For example, " -12x" gives true, while "abc", "" and null give false, so a blank element
    // keeps the earlier value.
    if (!text)
        return false;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (*text == '+' || *text == '-')
        ++text;
    return std::isdigit(static_cast<unsigned char>(*text)) != 0;
}

// Rejects "", ".", ".." and any name containing '/', '\\' or NUL. The explicit length of 3 is
// needed because the literal's NUL would otherwise end it.
bool isSinglePathComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Exactly 64 hexadecimal digits in either case, with no other characters.
bool isSha256Text(const std::string& text) {
    return text.size() == 64 &&
           text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool isWebAddress(const std::string& address) {
    const std::string lower = platform::toLowerAscii(address);
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

#ifdef COPPERLEAF_ALLOW_PLAIN_CONFIG
// A build switch that decides whether loadFromXml may take an answer that did not arrive verified.
const bool CConfigure::kPlainAnswersAccepted = true;
#else
const bool CConfigure::kPlainAnswersAccepted = false;
#endif

// The downloader, site and language ids come from the caller. If CreateExportObj yields no object,
// GetDownloaderInfo treats the query as failed.
CConfigure::CConfigure(int32_t downloaderId, int32_t languageId, int32_t siteId)
    : loadState(kNotLoaded),
      loadSource(kFromNothing),
      Filesize(0),
      Downloader_id(downloaderId),
      Software_id(0),
      Site_id(siteId),
      Language_id(languageId),
      webLog(CreateExportObj(), WebLogReleaser()),
      answerXml(nullptr),
      answerVerified(false) {}

// Clears the loaded fields and the URL list but keeps the downloader, site and language ids. It
// always returns 1.
int CConfigure::reset() {
    loadState = kNotLoaded;
    loadSource = kFromNothing;
    Filesize = 0;
    Software_id = 0;
    for (std::string* text : {&Software_name, &Software_version, &Download_url, &Md5, &Process_name,
                              &Install_url, &Banner_url, &Licensefile_url, &Sha256})
        text->clear();
    downloadUrls.clear();
    return 1;
}

// An integer label that is present overrides its field, so the constructor's ids stay unless a
// label replaces them.
int CConfigure::loadFromFile(const ConfigLabelSource& labels) {
    reset();

    std::string text;
    const std::pair<const char*, int32_t*> integers[] = {{"Downloader_id", &Downloader_id},
                                                         {"Software_id", &Software_id},
                                                         {"Site_id", &Site_id},
                                                         {"Language_id", &Language_id}};
    for (const auto& [key, field] : integers) {
        if (labels.labelText(key, text))
            *field = platform::atolRule(text);
    }

    const std::pair<const char*, std::string*> texts[] = {
        {"Software_name", &Software_name},
        {"Software_version", &Software_version},
        {"Process_name", &Process_name},
        {"Install_url", &Install_url},
        {"Download_url", &Download_url},
        {"Extra_download_url", &Extra_download_url},
        {"Banner_url", &Banner_url},
        {"Licensefile_url", &Licensefile_url},
        {"Md5", &Md5},
        {"Md5_extra", &Md5_extra},
        {"Cnet_download_url", &Cnet_download_url},
        {"Sha256", &Sha256}};
    for (const auto& [key, field] : texts)
        labels.labelText(key, *field);
    // A valid digest is lowercased. Any other non-empty value is logged but left in place.
    if (isSha256Text(Sha256))
        Sha256 = platform::toLowerAscii(Sha256);
    else if (!Sha256.empty())
        LOG(INFO) << " [Error]: the embedded Sha256 is not 64 hexadecimal digits: " << Sha256;

    if (labels.labelText("Filesize", text))
        Filesize = platform::atoi64Rule(text);

    loadState = kLoaded;
    loadSource = kFromFile;
    collectDownloadUrls();
    return 1;
}

// Appends the main URL, then the extra one, skipping any that are empty.
void CConfigure::collectDownloadUrls() {
    if (!Download_url.empty())
        downloadUrls.push_back(Download_url);
    if (!Extra_download_url.empty())
        downloadUrls.push_back(Extra_download_url);
}

// Logs every field, headed by where the record came from; it always returns 1.
int CConfigure::printContent() const {
    if (loadSource == kFromFile)
        LOG(INFO) << " Configure Load From File! ";
    else if (loadSource == kFromServer)
        LOG(INFO) << " Configure Load From XML! ";
    else
        LOG(INFO) << " Configure Load From Nothing! ";
    LOG(INFO) << " [File ContentLength]: " << Filesize;
    LOG(INFO) << " [Downloader Id]: " << Downloader_id;
    LOG(INFO) << " [SoftWare Id]: " << Software_id;
    LOG(INFO) << " [Site Id]: " << Site_id;
    LOG(INFO) << " [Language Id]: " << Language_id;
    LOG(INFO) << " [Software Name]: " << Software_name;
    LOG(INFO) << " [Software Version]: " << Software_version;
    LOG(INFO) << " [Remote Path]: " << Download_url;
    LOG(INFO) << " [MD5 String]: " << Md5;
    LOG(INFO) << " [Process Name]: " << Process_name;
    LOG(INFO) << " [Install Url]: " << Install_url;
    LOG(INFO) << " [Banner Url]: " << Banner_url;
    LOG(INFO) << " [Licensefile Url]: " << Licensefile_url;
    LOG(INFO) << " [Extra Download Url]: " << Extra_download_url;
    LOG(INFO) << " [Cnet Download Url]: " << Cnet_download_url;
    LOG(INFO) << " [MD5 Extra String]: " << Md5_extra;
    LOG(INFO) << " [SHA256 String]: " << Sha256;
    return 1;
}

// Records the query's result code in an owner-only trace file in the user's temp folder, opened in
// append mode when that folder is known. It always returns 1; success shows only as a non-null
// answerXml.
int CConfigure::GetDownloaderInfo() {
    std::string tempFolder;
    platform::UniqueFile trace;
    if (platform::userTempFolder(tempFolder))
        trace = platform::openStreamForWriting(platform::joinPath(tempFolder, kQueryTraceName),
                                               platform::WriteMode::Append, 0600);
    if (trace) {
        std::fputs("===before GetDownloaderInfo\n", trace.get());
        std::fflush(trace.get());
    }
    const char* answer = nullptr;
    const int result =
        webLog ? webLog->QueryDownloader(&answer, Downloader_id, Language_id, Site_id) : -1;
    if (trace) {
        std::fprintf(trace.get(), "GetDownloaderInfo from server -- %d\n", result);
        std::fflush(trace.get());
    }
    // The answer is kept only when the query returned 0.
    answerXml = result == 0 ? answer : nullptr;
    // The verified flag can only be true when an answer is present.
    answerVerified = answerXml && webLog->DownloaderAnswerVerified();
    return 1;
}

// Returns 0 and marks the record not loaded when there is no answer, when parsing fails or there
// is no root element, when an unverified answer is not allowed, or when validation fails. It
// returns 1 after committing a good answer.
int CConfigure::loadFromXml() {
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* top = nullptr;
    if (answerXml && document.Parse(answerXml) == tinyxml2::XML_SUCCESS)
        top = document.FirstChildElement();
    if (!top) {
        loadState = kNotLoaded;
        return 0;
    }
    // The answer names what runs and the digest it is checked against: only
    // an authenticated one may do that.
    if (!answerVerified && !kPlainAnswersAccepted) {
        LOG(INFO) << " Configure answer refused: it did not come over verified https";
        loadState = kNotLoaded;
        return 0;
    }
    if (!answerVerified)
        LOG(INFO) << " [Warning]: configure answer taken without verified https (testing build)";

    // Read into a copy, so that a refused answer leaves the record as it was.
    CConfigure read(*this);
    // Language_id is not read from the answer, so the caller's language stays.
    const std::pair<const char*, int32_t*> integers[] = {{"Downloader_id", &read.Downloader_id},
                                                         {"Software_id", &read.Software_id},
                                                         {"Site_id", &read.Site_id}};
    const std::pair<const char*, std::string*> texts[] = {
        {"Software_name", &read.Software_name},
        {"Software_version", &read.Software_version},
        {"Process_name", &read.Process_name},
        {"Install_url", &read.Install_url},
        {"Download_url", &read.Download_url},
        {"Banner_url", &read.Banner_url},
        {"Licensefile_url", &read.Licensefile_url},
        {"Md5", &read.Md5},
        {"Extra_download_url", &read.Extra_download_url},
        {"Cnet_download_url", &read.Cnet_download_url},
        {"Md5_extra", &read.Md5_extra},
        {"Sha256", &read.Sha256}};
    // Walks only the root's direct children. A repeated element overwrites the earlier one, and an
    // element with no text sets its string field to "".
    for (const tinyxml2::XMLElement* child = top->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        const char* text = child->GetText();
        for (const auto& [key, field] : integers) {
            // An integer element whose text does not start with a number leaves the field
            // unchanged.
            if (name == key && hasLeadingInteger(text))
                *field = platform::atolRule(text);
        }
        for (const auto& [key, field] : texts) {
            if (name == key)
                *field = text ? text : "";
        }
        if (name == "Filesize" && hasLeadingInteger(text))
            read.Filesize = platform::atoi64Rule(text);
    }

    // Validation runs on the copy, so a refused answer leaves this record as it was.
    const std::string why = read.unusableBecause();
    if (!why.empty()) {
        LOG(INFO) << " Configure answer refused: " << why;
        loadState = kNotLoaded;
        return 0;
    }
    *this = read;
    // Lowercased after the commit. Validation has already checked the digits, and an empty digest
    // stays empty.
    Sha256 = platform::toLowerAscii(Sha256);
    loadState = kLoaded;
    loadSource = kFromServer;
    collectDownloadUrls();
    return 1;
}

// Returns the first reason the record cannot be used, or "" when it can.
std::string CConfigure::unusableBecause() const {
    if (!isSinglePathComponent(Software_name))
        return "Software_name is not a single path component";
    if (!Software_version.empty() && !isSinglePathComponent(Software_version))
        return "Software_version is not a single path component";
    if (!Process_name.empty() && !isSinglePathComponent(Process_name))
        return "Process_name is not a single path component";
    if (!Sha256.empty() && !isSha256Text(Sha256))
        return "Sha256 is not 64 hexadecimal digits";
    if (Download_url.empty())
        return "Download_url is missing";
    const size_t slash = Download_url.rfind('/');
    if (slash == std::string::npos || !isSinglePathComponent(Download_url.substr(slash + 1)))
        return "Download_url does not end in a file name";
    const std::pair<const char*, const std::string*> addresses[] = {
        {"Download_url", &Download_url},       {"Extra_download_url", &Extra_download_url},
        {"Install_url", &Install_url},         {"Banner_url", &Banner_url},
        {"Licensefile_url", &Licensefile_url}, {"Cnet_download_url", &Cnet_download_url}};
    for (const auto& [key, address] : addresses) {
        if (!address->empty() && !isWebAddress(*address))
            return std::string(key) + " is not an http or https address";
    }
    return std::string();
}
