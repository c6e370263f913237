#include "src/CConfigure.h"

#include "platform/Text.h"
#include "src/support/Logging.h"

CConfigure::CConfigure(int32_t downloaderId, int32_t languageId, int32_t siteId)
    : loadState(kNotLoaded),
      loadSource(kFromNothing),
      Filesize(0),
      Downloader_id(downloaderId),
      Software_id(0),
      Site_id(siteId),
      Language_id(languageId) {}

int CConfigure::reset() {
    loadState = kNotLoaded;
    loadSource = kFromNothing;
    Filesize = 0;
    Software_id = 0;
    for (std::string* text : {&Software_name, &Software_version, &Download_url, &Md5, &Process_name,
                              &Install_url, &Banner_url, &Licensefile_url})
        text->clear();
    downloadUrls.clear();
    return 1;
}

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
        {"Cnet_download_url", &Cnet_download_url}};
    for (const auto& [key, field] : texts)
        labels.labelText(key, *field);

    if (labels.labelText("Filesize", text))
        Filesize = platform::atoi64Rule(text);

    loadState = kLoaded;
    loadSource = kFromFile;
    collectDownloadUrls();
    return 1;
}

void CConfigure::collectDownloadUrls() {
    if (!Download_url.empty())
        downloadUrls.push_back(Download_url);
    if (!Extra_download_url.empty())
        downloadUrls.push_back(Extra_download_url);
}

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
    return 1;
}
